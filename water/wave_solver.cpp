#include "water/wave_solver.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WATER_X86 1
#endif

namespace water {

DenormalGuard::DenormalGuard() {
#if WATER_X86
  saved_ = _mm_getcsr();
  _mm_setcsr(saved_ | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#endif
}

DenormalGuard::~DenormalGuard() {
#if WATER_X86
  _mm_setcsr(saved_);
#endif
}

namespace {

// The implicit upwind step of one ghost cell towards its inner neighbour.
inline float Relax(float h, float neighbour, float s, float cdt) {
  return ((s * h) + cdt * neighbour) / (cdt + s);
}

// A ghost column (0 or resolutionX + 1) against the sample column beside it.
void RelaxGhostColumn(float* ghost, const float* inner, int resZ, const WaveStepParams& p) {
  ghost[0] = Relax(ghost[0], inner[1], p.sampleSizeZ, p.cdt);
  for (int j = 1; j <= resZ; ++j) ghost[j] = Relax(ghost[j], inner[j], p.sampleSizeX, p.cdt);
  ghost[resZ + 1] = Relax(ghost[resZ + 1], inner[resZ], p.sampleSizeZ, p.cdt);
}

struct BlockResult {
  double energy = 0;
  bool awake = false;
};

// Pull of samples [from, resZ] of one column from its own and its neighbours' old heights.
inline void PullScalar(const float* l, const float* m, const float* r, float* acc, int from,
                       int resZ) {
  for (int j = from; j <= resZ; ++j)
    acc[j - 1] = ((((l[j] + r[j]) + m[j - 1]) + m[j + 1]) * 0.25f) - m[j];
}

void PullPlain(const float* l, const float* m, const float* r, float* acc, int resZ) {
  PullScalar(l, m, r, acc, 1, resZ);
}

// Integration of the samples z in [z0, z1) of every column, in place, exactly as the plain form.
void IntegrateRowsPlain(const WaveGridView& g, int z0, int z1, const WaveStepParams& p,
                        BlockResult& out) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  for (int x = 0; x < resX; ++x) {
    float* h = g.heights + static_cast<ptrdiff_t>(x + 1) * (resZ + 2) + 1;
    float* vel = g.velocities + static_cast<ptrdiff_t>(x) * resZ;
    const float* acc = g.accelerations + static_cast<ptrdiff_t>(x) * resZ;
    const uint8_t* fixed =
        g.fixedByColumn ? g.fixedByColumn + static_cast<ptrdiff_t>(x) * resZ : nullptr;
    float energy = 0.f;
    for (int z = z0; z < z1; ++z) {
      const float a = acc[z];
      float e = 0.f;
      if (a > p.L) e = (a - p.L) + e;
      if (a < -p.L) e = (p.L + a) + e;
      const float v = vel[z];
      const float vn = v + p.dt * ((p.k * (a - e)) - v * p.damping);
      vel[z] = vn;
      energy = energy + (vn * vn) * 0.5f;
      if (fixed && fixed[z]) continue;
      const float hn = h[z] + (e + p.dt * vn);
      h[z] = hn;
      if (g.vertices) g.vertices[x + static_cast<ptrdiff_t>(z) * resX].y = hn;
      if (hn < p.sleepThreshold || hn > p.sleepThreshold) out.awake = true;
    }
    out.energy += static_cast<double>(energy);
  }
}

void IntegratePlain(const WaveGridView& g, const WaveStepParams& p, BlockResult& out) {
  IntegrateRowsPlain(g, 0, g.resolutionZ, p, out);
}

#if WATER_X86
// Eight samples at a time. Every operation is the plain form's, lane by lane, in the same order,
// so the results are the same bits; only the energy's partial sums are per lane.
__attribute__((target("avx2"))) void PullAvx2(const float* l, const float* m, const float* r,
                                              float* acc, int resZ) {
  const __m256 quarter = _mm256_set1_ps(0.25f);
  int j = 1;
  for (; j + 7 <= resZ; j += 8) {
    __m256 s = _mm256_add_ps(_mm256_loadu_ps(l + j), _mm256_loadu_ps(r + j));
    s = _mm256_add_ps(s, _mm256_loadu_ps(m + j - 1));
    s = _mm256_add_ps(s, _mm256_loadu_ps(m + j + 1));
    _mm256_storeu_ps(acc + j - 1, _mm256_sub_ps(_mm256_mul_ps(s, quarter), _mm256_loadu_ps(m + j)));
  }
  PullScalar(l, m, r, acc, j, resZ);
}

struct Avx2Consts {
  __m256 L, negL, zero, dt, k, damping, half, thr, allFree;
};

// Eight samples (x, z .. z + 7).
__attribute__((target("avx2"), always_inline)) inline void Integrate8(const WaveGridView& g,
                                                                      const Avx2Consts& c, int x,
                                                                      int z, __m256& energy,
                                                                      __m256& awake) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  float* h = g.heights + static_cast<ptrdiff_t>(x + 1) * (resZ + 2) + 1 + z;
  float* vel = g.velocities + static_cast<ptrdiff_t>(x) * resZ + z;
  const float* acc = g.accelerations + static_cast<ptrdiff_t>(x) * resZ + z;
  const __m256 a = _mm256_loadu_ps(acc);
  // e = 0; if a > L: e = (a - L) + e; then if a < -L: e = (L + a) + e.
  __m256 e = _mm256_and_ps(_mm256_cmp_ps(a, c.L, _CMP_GT_OQ),
                           _mm256_add_ps(_mm256_sub_ps(a, c.L), c.zero));
  e = _mm256_blendv_ps(e, _mm256_add_ps(_mm256_add_ps(c.L, a), e),
                       _mm256_cmp_ps(a, c.negL, _CMP_LT_OQ));
  const __m256 v = _mm256_loadu_ps(vel);
  const __m256 vn =
      _mm256_add_ps(v, _mm256_mul_ps(c.dt, _mm256_sub_ps(_mm256_mul_ps(c.k, _mm256_sub_ps(a, e)),
                                                         _mm256_mul_ps(v, c.damping))));
  _mm256_storeu_ps(vel, vn);
  energy = _mm256_add_ps(energy, _mm256_mul_ps(_mm256_mul_ps(vn, vn), c.half));
  const __m256 old = _mm256_loadu_ps(h);
  const __m256 hn = _mm256_add_ps(old, _mm256_add_ps(e, _mm256_mul_ps(c.dt, vn)));
  __m256 freeMask = c.allFree;
  if (g.fixedByColumn) {
    const __m256i f = _mm256_cvtepu8_epi32(_mm_loadl_epi64(
        reinterpret_cast<const __m128i*>(g.fixedByColumn + static_cast<ptrdiff_t>(x) * resZ + z)));
    freeMask = _mm256_castsi256_ps(_mm256_cmpeq_epi32(f, _mm256_setzero_si256()));
  }
  const __m256 out = _mm256_blendv_ps(old, hn, freeMask);
  _mm256_storeu_ps(h, out);
  // A free sample whose new height is a number other than the threshold keeps it awake.
  awake = _mm256_or_ps(awake, _mm256_and_ps(freeMask, _mm256_cmp_ps(hn, c.thr, _CMP_NEQ_OQ)));
  if (g.vertices) {
    eng::Vec3* vp = g.vertices + x + static_cast<ptrdiff_t>(z) * resX;
    const __m128 lo = _mm256_castps256_ps128(out);
    const __m128 hi = _mm256_extractf128_ps(out, 1);
    _MM_EXTRACT_FLOAT(vp[0].y, lo, 0);
    _MM_EXTRACT_FLOAT(vp[resX].y, lo, 1);
    _MM_EXTRACT_FLOAT(vp[2 * resX].y, lo, 2);
    _MM_EXTRACT_FLOAT(vp[3 * resX].y, lo, 3);
    _MM_EXTRACT_FLOAT(vp[4 * resX].y, hi, 0);
    _MM_EXTRACT_FLOAT(vp[5 * resX].y, hi, 1);
    _MM_EXTRACT_FLOAT(vp[6 * resX].y, hi, 2);
    _MM_EXTRACT_FLOAT(vp[7 * resX].y, hi, 3);
  }
}

__attribute__((target("avx2"))) double LaneSum(__m256 v) {
  alignas(32) float l[8];
  _mm256_store_ps(l, v);
  return static_cast<double>(((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7])));
}

__attribute__((target("avx2"))) void IntegrateAvx2(const WaveGridView& shared,
                                                   const WaveStepParams& p, BlockResult& result) {
  // A local copy: the vector stores may alias anything reachable from memory, which would have
  // every field reloaded after every store.
  const WaveGridView g = shared;
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  Avx2Consts c;
  c.L = _mm256_set1_ps(p.L);
  c.negL = _mm256_set1_ps(-p.L);
  c.zero = _mm256_setzero_ps();
  c.dt = _mm256_set1_ps(p.dt);
  c.k = _mm256_set1_ps(p.k);
  c.damping = _mm256_set1_ps(p.damping);
  c.half = _mm256_set1_ps(0.5f);
  c.thr = _mm256_set1_ps(p.sleepThreshold);
  c.allFree = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  __m256 awake = _mm256_setzero_ps();
  int z0 = 0;
  // Blocks of 16 rows use whole cache lines of each column per visit.
  for (; z0 + 32 <= resZ; z0 += 32) {
    __m256 e0 = _mm256_setzero_ps(), e1 = _mm256_setzero_ps();
    __m256 e2 = _mm256_setzero_ps(), e3 = _mm256_setzero_ps();
    for (int x = 0; x < resX; ++x) {
      Integrate8(g, c, x, z0, e0, awake);
      Integrate8(g, c, x, z0 + 8, e1, awake);
      Integrate8(g, c, x, z0 + 16, e2, awake);
      Integrate8(g, c, x, z0 + 24, e3, awake);
    }
    result.energy += (LaneSum(e0) + LaneSum(e1)) + (LaneSum(e2) + LaneSum(e3));
  }
  for (; z0 + 16 <= resZ; z0 += 16) {
    __m256 e0 = _mm256_setzero_ps(), e1 = _mm256_setzero_ps();
    for (int x = 0; x < resX; ++x) {
      Integrate8(g, c, x, z0, e0, awake);
      Integrate8(g, c, x, z0 + 8, e1, awake);
    }
    result.energy += LaneSum(e0) + LaneSum(e1);
  }
  for (; z0 + 8 <= resZ; z0 += 8) {
    __m256 e0 = _mm256_setzero_ps();
    for (int x = 0; x < resX; ++x) Integrate8(g, c, x, z0, e0, awake);
    result.energy += LaneSum(e0);
  }
  if (_mm256_movemask_ps(awake) != 0) result.awake = true;
  IntegrateRowsPlain(g, z0, resZ, p, result);
}
#endif

using PullFn = void (*)(const float*, const float*, const float*, float*, int);
using IntegrateFn = void (*)(const WaveGridView&, const WaveStepParams&, BlockResult&);

struct Kernels {
  PullFn pull = PullPlain;
  IntegrateFn integrate = IntegratePlain;
};

Kernels ChooseKernels() {
  Kernels k;
#if WATER_X86
  if (__builtin_cpu_supports("avx2")) {
    k.pull = PullAvx2;
    k.integrate = IntegrateAvx2;
  }
#endif
  return k;
}

}  // namespace

WaveStepResult WaveSubStep(const WaveGridView& g, const WaveStepParams& p) {
  static const Kernels kernels = ChooseKernels();
  const int resX = g.resolutionX;
  const int resZ = g.resolutionZ;
  if (resX <= 0 || resZ <= 0) return {};
  const ptrdiff_t zg = resZ + 2;
  auto col = [&](int i) { return g.heights + i * zg; };

  // 1. Every pull from the heights before the sub-step.
  for (int i = 1; i <= resX; ++i)
    kernels.pull(col(i - 1), col(i), col(i + 1),
                 g.accelerations + static_cast<ptrdiff_t>(i - 1) * resZ, resZ);
  // 2. The plain form's single in-place sweep lets the ghost cells on the low sides (column 0,
  // row 0) see their neighbours from before the sub-step and those on the high sides (last row,
  // last column) see them after it; the samples themselves depend only on their own cells. So
  // the low ghosts go first, then the samples in any order, then the high ghosts.
  RelaxGhostColumn(col(0), col(1), resZ, p);
  for (int i = 1; i <= resX; ++i) col(i)[0] = Relax(col(i)[0], col(i)[1], p.sampleSizeZ, p.cdt);
  // 3. The samples, in blocks of rows across all columns: a column's vertices are a whole row
  // apart, and walking rows keeps the vertex cache lines in use from one column to the next.
  BlockResult r;
  kernels.integrate(g, p, r);
  // 4. The high ghosts.
  for (int i = 1; i <= resX; ++i)
    col(i)[resZ + 1] = Relax(col(i)[resZ + 1], col(i)[resZ], p.sampleSizeZ, p.cdt);
  RelaxGhostColumn(col(resX + 1), col(resX), resZ, p);

  WaveStepResult result;
  result.energy = static_cast<float>(r.energy);
  result.wokeUp = r.awake;
  return result;
}

}  // namespace water
