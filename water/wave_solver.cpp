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

// One sample's velocity, height and vertex update from its pull `a`, exactly as the plain form;
// the plain path uses it for every sample, the vector path for the rows past its last full block.
inline void IntegrateSample(const WaveGridView& g, const WaveStepParams& p, int x, int z, float a,
                            float* h, float* vel, const uint8_t* fixed, float& energy,
                            bool& awake) {
  float e = 0.f;
  if (a > p.L) e = (a - p.L) + e;
  if (a < -p.L) e = (p.L + a) + e;
  const float v = vel[z];
  const float vn = v + p.dt * ((p.k * (a - e)) - v * p.damping);
  vel[z] = vn;
  energy = energy + (vn * vn) * 0.5f;
  if (fixed && fixed[z]) return;
  const float hn = h[z] + (e + p.dt * vn);
  h[z] = hn;
  if (g.vertices) g.vertices[x + static_cast<ptrdiff_t>(z) * g.resolutionX].y = hn;
  if (hn < p.sleepThreshold || hn > p.sleepThreshold) awake = true;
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
    for (int z = z0; z < z1; ++z)
      IntegrateSample(g, p, x, z, acc[z], h, vel, fixed, energy, out.awake);
    out.energy += static_cast<double>(energy);
  }
}

void IntegratePlain(const WaveGridView& g, const WaveStepParams& p, BlockResult& out) {
  IntegrateRowsPlain(g, 0, g.resolutionZ, p, out);
}

#if WATER_X86
struct Avx2Consts {
  __m256 L, negL, zero, dt, k, damping, half, thr, allFree;
};

// Eight samples at h, vel, acc (and their fixed flags, or null: none fixed); returns the heights
// the cells now hold (a fixed sample keeps its old one). Every operation is the plain form's,
// lane by lane, in the same order, so the results are the same bits.
__attribute__((target("avx2"), always_inline)) inline __m256 Integrate8At(
    float* h, float* vel, const float* acc, const uint8_t* fixed, const Avx2Consts& c,
    __m256& energy, __m256& awake) {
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
  if (fixed) {
    const __m256i f =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fixed)));
    freeMask = _mm256_castsi256_ps(_mm256_cmpeq_epi32(f, _mm256_setzero_si256()));
  }
  const __m256 out = _mm256_blendv_ps(old, hn, freeMask);
  _mm256_storeu_ps(h, out);
  // A free sample whose new height is a number other than the threshold keeps it awake.
  awake = _mm256_or_ps(awake, _mm256_and_ps(freeMask, _mm256_cmp_ps(hn, c.thr, _CMP_NEQ_OQ)));
  return out;
}

// r[i] lane k <- r[k] lane i.
__attribute__((target("avx2"), always_inline)) inline void Transpose8(__m256 r[8]) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// The heights of eight neighbouring vertices of a row into their y fields: the 24 floats are
// read, the y lanes replaced, and written back whole, in three wide stores.
__attribute__((target("avx2"), always_inline)) inline void WriteRowVertices(eng::Vec3* vp,
                                                                            __m256 hy) {
  static_assert(sizeof(eng::Vec3) == 3 * sizeof(float), "vertices are packed float triples");
  float* f = reinterpret_cast<float*>(vp);
  const __m256 y0 = _mm256_permutevar8x32_ps(hy, _mm256_setr_epi32(0, 0, 0, 0, 1, 0, 0, 2));
  const __m256 y1 = _mm256_permutevar8x32_ps(hy, _mm256_setr_epi32(0, 0, 3, 0, 0, 4, 0, 0));
  const __m256 y2 = _mm256_permutevar8x32_ps(hy, _mm256_setr_epi32(5, 0, 0, 6, 0, 0, 7, 0));
  _mm256_storeu_ps(f, _mm256_blend_ps(_mm256_loadu_ps(f), y0, 0x92));
  _mm256_storeu_ps(f + 8, _mm256_blend_ps(_mm256_loadu_ps(f + 8), y1, 0x24));
  _mm256_storeu_ps(f + 16, _mm256_blend_ps(_mm256_loadu_ps(f + 16), y2, 0x49));
}

// The vertex heights of rows [z0, z1) (a multiple of 8 rows) from the heights the cells now
// hold, one row of eight neighbouring vertices after another: heights are kept by column and
// vertices by row, so 8 x 8 tiles are turned round in registers, and the vertex rows are then
// written front to back in three wide stores per eight vertices.
__attribute__((target("avx2"))) void WriteRowsVertices(const WaveGridView& g, int z0, int z1) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  const ptrdiff_t zg = resZ + 2;
  for (int z = z0; z < z1; z += 8) {
    int x = 0;
    for (; x + 8 <= resX; x += 8) {
      const float* h = g.heights + static_cast<ptrdiff_t>(x + 1) * zg + 1 + z;
      __m256 t[8];
      for (int i = 0; i < 8; ++i) t[i] = _mm256_loadu_ps(h + i * zg);
      Transpose8(t);
      eng::Vec3* row = g.vertices + x + static_cast<ptrdiff_t>(z) * resX;
      for (int k = 0; k < 8; ++k) WriteRowVertices(row + static_cast<ptrdiff_t>(k) * resX, t[k]);
    }
    for (; x < resX; ++x)
      for (int k = 0; k < 8; ++k)
        g.vertices[x + static_cast<ptrdiff_t>(z + k) * resX].y =
            g.heights[static_cast<ptrdiff_t>(x + 1) * zg + 1 + z + k];
  }
}

// Relax over n cells at once: out[k] = Relax(h[k], neighbour[k], s, cdt), eight divisions at a
// time (each one the same correctly rounded division as the scalar form's).
__attribute__((target("avx2"))) void RelaxRun(float* out, const float* h, const float* neighbour,
                                              int n, float s, float cdt) {
  const __m256 vs = _mm256_set1_ps(s), vcdt = _mm256_set1_ps(cdt);
  const __m256 den = _mm256_set1_ps(cdt + s);
  int k = 0;
  for (; k + 8 <= n; k += 8)
    _mm256_storeu_ps(
        out + k, _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(vs, _mm256_loadu_ps(h + k)),
                                             _mm256_mul_ps(vcdt, _mm256_loadu_ps(neighbour + k))),
                               den));
  for (; k < n; ++k) out[k] = Relax(h[k], neighbour[k], s, cdt);
}

// The whole sub-step in one pass, column after column. Column x's pulls come from the saved old
// heights of column x - 1 and the still untouched columns x and x + 1, into a short buffer; then
// its samples are integrated. The ghost rows are relaxed in batches: the low ones from heights
// before the sub-step (written once their column's pulls are taken), the high ones afterwards.
// The energy lanes of each 8-row chunk add the columns in order, and the chunks and the odd rows
// are totalled as the row-block form totals them, so the energy is the same bits as well.
__attribute__((target("avx2"))) void FusedAvx2(const WaveGridView& shared, const WaveStepParams& p,
                                               BlockResult& result) {
  const WaveGridView g = shared;  // see IntegrateAvx2
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  const ptrdiff_t zg = resZ + 2;
  auto col = [&](int i) { return g.heights + i * zg; };
  float* pull = g.scratch;           // resZ: this column's pulls
  float* prevOld = pull + resZ;      // resZ + 2: column x - 1 before the sub-step, ghost indexing
  float* lanes = prevOld + zg;       // 8 per chunk of 8 rows
  float* rowEnergy = lanes + resZ;   // resX: the odd rows' energy per column
  float* ghostH = rowEnergy + resX;  // resX: a ghost row, gathered
  float* ghostN = ghostH + resX;     // resX: the samples beside it
  float* ghostOut = ghostN + resX;   // resX: the relaxed ghost row
  const int chunks = resZ / 8, rows8 = chunks * 8;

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
  const __m256 quarter = _mm256_set1_ps(0.25f);

  // Low ghosts from the heights before the sub-step: column 0 (saved first for column 0's
  // pulls) and row 0 (kept aside until each column's pulls are taken).
  float* g0 = col(0);
  const float* c1 = col(1);
  for (ptrdiff_t j = 0; j < zg; ++j) prevOld[j] = g0[j];
  g0[0] = Relax(g0[0], c1[1], p.sampleSizeZ, p.cdt);
  RelaxRun(g0 + 1, prevOld + 1, c1 + 1, resZ, p.sampleSizeX, p.cdt);
  g0[resZ + 1] = Relax(prevOld[resZ + 1], c1[resZ], p.sampleSizeZ, p.cdt);
  for (int x = 0; x < resX; ++x) {
    ghostH[x] = col(x + 1)[0];
    ghostN[x] = col(x + 1)[1];
  }
  RelaxRun(ghostOut, ghostH, ghostN, resX, p.sampleSizeZ, p.cdt);
  for (int k = 0; k < rows8; ++k) lanes[k] = 0.f;

  for (int x = 0; x < resX; ++x) {
    float* m = col(x + 1);
    const float* r = col(x + 2);
    // Pulls, saving the column's old heights for the next one as they are read.
    int j = 1;
    for (; j + 7 <= resZ; j += 8) {
      const __m256 mid = _mm256_loadu_ps(m + j);
      __m256 s = _mm256_add_ps(_mm256_loadu_ps(prevOld + j), _mm256_loadu_ps(r + j));
      s = _mm256_add_ps(s, _mm256_loadu_ps(m + j - 1));
      s = _mm256_add_ps(s, _mm256_loadu_ps(m + j + 1));
      _mm256_storeu_ps(pull + j - 1, _mm256_sub_ps(_mm256_mul_ps(s, quarter), mid));
      _mm256_storeu_ps(prevOld + j, mid);
    }
    for (; j <= resZ; ++j) {
      const float mid = m[j];
      pull[j - 1] = ((((prevOld[j] + r[j]) + m[j - 1]) + m[j + 1]) * 0.25f) - mid;
      prevOld[j] = mid;
    }
    m[0] = ghostOut[x];
    // The samples.
    float* h = m + 1;
    float* vel = g.velocities + static_cast<ptrdiff_t>(x) * resZ;
    const uint8_t* fixed =
        g.fixedByColumn ? g.fixedByColumn + static_cast<ptrdiff_t>(x) * resZ : nullptr;
    for (int ch = 0; ch < chunks; ++ch) {
      const int z = ch * 8;
      __m256 e = _mm256_loadu_ps(lanes + z);
      Integrate8At(h + z, vel + z, pull + z, fixed ? fixed + z : nullptr, c, e, awake);
      _mm256_storeu_ps(lanes + z, e);
    }
    float energy = 0.f;
    for (int z = rows8; z < resZ; ++z)
      IntegrateSample(g, p, x, z, pull[z], h, vel, fixed, energy, result.awake);
    rowEnergy[x] = energy;
  }

  // High ghosts from the new heights: the last row, then the last column.
  for (int x = 0; x < resX; ++x) {
    ghostH[x] = col(x + 1)[resZ + 1];
    ghostN[x] = col(x + 1)[resZ];
  }
  RelaxRun(ghostOut, ghostH, ghostN, resX, p.sampleSizeZ, p.cdt);
  for (int x = 0; x < resX; ++x) col(x + 1)[resZ + 1] = ghostOut[x];
  float* gl = col(resX + 1);
  const float* cl = col(resX);
  gl[0] = Relax(gl[0], cl[1], p.sampleSizeZ, p.cdt);
  RelaxRun(gl + 1, gl + 1, cl + 1, resZ, p.sampleSizeX, p.cdt);
  gl[resZ + 1] = Relax(gl[resZ + 1], cl[resZ], p.sampleSizeZ, p.cdt);

  if (g.vertices) WriteRowsVertices(g, 0, rows8);
  // Energy, totalled as blocks of 32, 16 and 8 rows, then the odd rows column by column.
  const float* lanesRead = lanes;
  auto lane = [lanesRead](int ch) {
    const float* l = lanesRead + 8 * ch;
    return static_cast<double>(((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7])));
  };
  int ch = 0;
  for (; ch + 4 <= chunks; ch += 4)
    result.energy += (lane(ch) + lane(ch + 1)) + (lane(ch + 2) + lane(ch + 3));
  for (; ch + 2 <= chunks; ch += 2) result.energy += lane(ch) + lane(ch + 1);
  for (; ch < chunks; ++ch) result.energy += lane(ch);
  if (_mm256_movemask_ps(awake) != 0) result.awake = true;
  for (int x = 0; x < resX; ++x) result.energy += static_cast<double>(rowEnergy[x]);
}
#endif

using PullFn = void (*)(const float*, const float*, const float*, float*, int);
using IntegrateFn = void (*)(const WaveGridView&, const WaveStepParams&, BlockResult&);

struct Kernels {
  PullFn pull = PullPlain;
  IntegrateFn integrate = IntegratePlain;
  IntegrateFn fused = nullptr;  // the one-pass form, where the CPU has one
};

Kernels ChooseKernels() {
  Kernels k;
#if WATER_X86
  if (__builtin_cpu_supports("avx2")) k.fused = FusedAvx2;
#endif
  return k;
}

}  // namespace

size_t WaveScratchSize(int resolutionX, int resolutionZ) {
  if (resolutionX <= 0 || resolutionZ <= 0) return 0;
  return 3 * static_cast<size_t>(resolutionZ) + 2 + 4 * static_cast<size_t>(resolutionX);
}

WaveStepResult WaveSubStep(const WaveGridView& g, const WaveStepParams& p) {
  static const Kernels kernels = ChooseKernels();
  const int resX = g.resolutionX;
  const int resZ = g.resolutionZ;
  if (resX <= 0 || resZ <= 0) return {};
  if (kernels.fused && g.scratch) {
    BlockResult r;
    kernels.fused(g, p, r);
    WaveStepResult result;
    result.energy = static_cast<float>(r.energy);
    result.wokeUp = r.awake;
    return result;
  }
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
