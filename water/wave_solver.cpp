#include "water/wave_solver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WATER_X86 1
#endif

// The loops below are written once and inlined into each build of the sub-step.
#define WATER_INLINE __attribute__((always_inline)) inline

namespace water {

DenormalGuard::DenormalGuard() {
#if WATER_X86
  saved_ = _mm_getcsr();
  _mm_setcsr(static_cast<unsigned>(saved_) | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  saved_ = fpcr;
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr | (uint64_t{1} << 24)));  // FZ
#elif defined(__arm__) && defined(__ARM_FP)
  uint32_t fpscr;
  __asm__ __volatile__("vmrs %0, fpscr" : "=r"(fpscr));
  saved_ = fpscr;
  __asm__ __volatile__("vmsr fpscr, %0" : : "r"(fpscr | (uint32_t{1} << 24)));  // FZ
#endif
}

DenormalGuard::~DenormalGuard() {
#if WATER_X86
  _mm_setcsr(static_cast<unsigned>(saved_));
#elif defined(__aarch64__)
  __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_));
#elif defined(__arm__) && defined(__ARM_FP)
  __asm__ __volatile__("vmsr fpscr, %0" : : "r"(static_cast<uint32_t>(saved_)));
#endif
}

namespace {

// The implicit upwind step of one ghost cell towards its inner neighbour.
WATER_INLINE float Relax(float h, float neighbour, float s, float cdt) {
  return ((s * h) + cdt * neighbour) / (cdt + s);
}

// out[k] = Relax(h[k], neighbour[k], s, cdt); out may be h itself.
WATER_INLINE void RelaxRun(float* out, const float* h, const float* neighbour, int n, float s,
                           float cdt) {
  const float den = cdt + s;
  for (int k = 0; k < n; ++k) out[k] = ((s * h[k]) + cdt * neighbour[k]) / den;
}

// The scratch space, carved up.
struct Work {
  float* pull;      // resZ: this column's pulls
  float* prevOld;   // resZ + 2: column x - 1 before the sub-step, ghost indexing
  float* lanes;     // resZ: each row's energy so far
  float* ghostH;    // resX: a ghost row, gathered
  float* ghostN;    // resX: the samples beside it
  float* ghostOut;  // resX: the relaxed ghost row
};

Work Carve(const WaveGridView& g) {
  Work w;
  w.pull = g.scratch;
  w.prevOld = w.pull + g.resolutionZ;
  w.lanes = w.prevOld + g.resolutionZ + 2;
  w.ghostH = w.lanes + g.resolutionZ;
  w.ghostN = w.ghostH + g.resolutionX;
  w.ghostOut = w.ghostN + g.resolutionX;
  return w;
}

// Pulls of one column from its own and its neighbours' old heights (ghost indexing), saving the
// column's old heights for the next one as they are read.
WATER_INLINE void PullColumn(const float* __restrict m, const float* __restrict r,
                             float* __restrict prevOld, float* __restrict pull, int resZ) {
  for (int j = 1; j <= resZ; ++j) {
    const float mid = m[j];
    pull[j - 1] = ((((prevOld[j] + r[j]) + m[j - 1]) + m[j + 1]) * 0.25f) - mid;
    prevOld[j] = mid;
  }
}

// Velocity and height of n samples of a column from their pulls, with the row energies added
// up. Branch-free: both sides of every choice are computed and one is picked, so the loop
// vectorises whatever the data.
template <bool kFixed>
WATER_INLINE int IntegrateColumn(float* __restrict h, float* __restrict vel,
                                 const float* __restrict acc, const uint8_t* __restrict fixed,
                                 float* __restrict lanes, int n, const WaveStepParams& p) {
  const float L = p.L, negL = -p.L, dt = p.dt, k = p.k, damping = p.damping;
  const float thr = p.sleepThreshold;
  int awake = 0;
  for (int z = 0; z < n; ++z) {
    const float a = acc[z];
    // e = 0; if a > L: e = (a - L) + e; then if a < -L: e = (L + a) + e.
    const float over = (a - L) + 0.f;
    const float e1 = a > L ? over : 0.f;
    const float under = (L + a) + e1;
    const float e = a < negL ? under : e1;
    const float v = vel[z];
    const float vn = v + dt * ((k * (a - e)) - v * damping);
    vel[z] = vn;
    lanes[z] = lanes[z] + (vn * vn) * 0.5f;
    const float old = h[z];
    const float hn = old + (e + dt * vn);
    const bool isFree = !kFixed || fixed[z] == 0;
    h[z] = isFree ? hn : old;
    // A free sample whose new height is a number other than the threshold keeps it awake.
    awake |= static_cast<int>(isFree) & (static_cast<int>(hn < thr) | static_cast<int>(hn > thr));
  }
  return awake;
}

// The whole sub-step but the vertices, in one pass column after column. Column x's pulls come
// from the saved old heights of column x - 1 and the still untouched columns x and x + 1; then
// its samples are integrated. The ghost cells on the low sides (column 0, row 0) are relaxed
// against their neighbours from before the sub-step (row 0 kept aside until each column's pulls
// are taken), those on the high sides (last row, last column) against the new heights.
WATER_INLINE bool AnyFlag(const uint8_t* __restrict f, int n) {
  unsigned any = 0;
  for (int i = 0; i < n; ++i) any |= f[i];
  return any != 0;
}

// A build's own integration of one column (IntegrateColumn's results), or null for the plain one.
using ColumnFn = int (*)(float* h, float* vel, const float* acc, const uint8_t* fixed, float* lanes,
                         int n, const WaveStepParams& p);

WATER_INLINE bool StepColumns(const WaveGridView& g, const WaveStepParams& p, const Work& w,
                              ColumnFn column = nullptr) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  const ptrdiff_t zg = resZ + 2;
  float* const heights = g.heights;
  float* g0 = heights;
  const float* c1 = heights + zg;
  for (ptrdiff_t j = 0; j < zg; ++j) w.prevOld[j] = g0[j];
  g0[0] = Relax(g0[0], c1[1], p.sampleSizeZ, p.cdt);
  RelaxRun(g0 + 1, w.prevOld + 1, c1 + 1, resZ, p.sampleSizeX, p.cdt);
  g0[resZ + 1] = Relax(w.prevOld[resZ + 1], c1[resZ], p.sampleSizeZ, p.cdt);
  for (int x = 0; x < resX; ++x) {
    w.ghostH[x] = heights[(x + 1) * zg];
    w.ghostN[x] = heights[(x + 1) * zg + 1];
  }
  RelaxRun(w.ghostOut, w.ghostH, w.ghostN, resX, p.sampleSizeZ, p.cdt);
  for (int z = 0; z < resZ; ++z) w.lanes[z] = 0.f;

  int awake = 0;
  for (int x = 0; x < resX; ++x) {
    float* m = heights + (x + 1) * zg;
    PullColumn(m, m + zg, w.prevOld, w.pull, resZ);
    m[0] = w.ghostOut[x];
    float* vel = g.velocities + static_cast<ptrdiff_t>(x) * resZ;
    const uint8_t* fixed =
        g.fixedByColumn ? g.fixedByColumn + static_cast<ptrdiff_t>(x) * resZ : nullptr;
    if (fixed && !AnyFlag(fixed, resZ)) fixed = nullptr;  // most columns have none: the lean loop
    if (column)
      awake |= column(m + 1, vel, w.pull, fixed, w.lanes, resZ, p);
    else if (fixed)
      awake |= IntegrateColumn<true>(m + 1, vel, w.pull, fixed, w.lanes, resZ, p);
    else
      awake |= IntegrateColumn<false>(m + 1, vel, w.pull, nullptr, w.lanes, resZ, p);
  }

  for (int x = 0; x < resX; ++x) {
    w.ghostH[x] = heights[(x + 1) * zg + resZ + 1];
    w.ghostN[x] = heights[(x + 1) * zg + resZ];
  }
  RelaxRun(w.ghostOut, w.ghostH, w.ghostN, resX, p.sampleSizeZ, p.cdt);
  for (int x = 0; x < resX; ++x) heights[(x + 1) * zg + resZ + 1] = w.ghostOut[x];
  float* gl = heights + (resX + 1) * zg;
  const float* cl = heights + resX * zg;
  gl[0] = Relax(gl[0], cl[1], p.sampleSizeZ, p.cdt);
  RelaxRun(gl + 1, gl + 1, cl + 1, resZ, p.sampleSizeX, p.cdt);
  gl[resZ + 1] = Relax(gl[resZ + 1], cl[resZ], p.sampleSizeZ, p.cdt);
  return awake != 0;
}

// The energy from the row totals: blocks of 8 rows added pairwise in float, those in double as
// blocks of 32, 16 and 8 rows, then the odd rows.
double TotalEnergy(const float* lanes, int resZ) {
  auto lane = [lanes](int ch) {
    const float* l = lanes + 8 * ch;
    return static_cast<double>(((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7])));
  };
  const int chunks = resZ / 8;
  double total = 0;
  int ch = 0;
  for (; ch + 4 <= chunks; ch += 4)
    total += (lane(ch) + lane(ch + 1)) + (lane(ch + 2) + lane(ch + 3));
  for (; ch + 2 <= chunks; ch += 2) total += lane(ch) + lane(ch + 1);
  for (; ch < chunks; ++ch) total += lane(ch);
  for (int z = chunks * 8; z < resZ; ++z) total += static_cast<double>(lanes[z]);
  return total;
}

// The vertex heights of rows [z0, resZ) from the heights the cells now hold, eight rows at a
// time so that the height columns read stay in cache between the rows.
WATER_INLINE void WriteVerticesFrom(const WaveGridView& g, int z0) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  const ptrdiff_t zg = resZ + 2;
  for (int zb = z0; zb < resZ; zb += 8) {
    const int n = std::min(8, resZ - zb);
    for (int x = 0; x < resX; ++x) {
      const float* h = g.heights + (x + 1) * zg + 1 + zb;
      eng::Vec3* v = g.vertices + x + static_cast<ptrdiff_t>(zb) * resX;
      for (int k = 0; k < n; ++k) v[static_cast<ptrdiff_t>(k) * resX].y = h[k];
    }
  }
}

// One row of heights with its ghost neighbours: out[0] and out[resX + 1] beyond the ends. Row -1
// and row resZ are ghost rows.
WATER_INLINE void GatherRow(const WaveGridView& g, int z, float* __restrict out) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  const ptrdiff_t zg = resZ + 2;
  if (z < 0 || z >= resZ) {
    const ptrdiff_t gz = z < 0 ? 0 : resZ + 1;
    for (int k = 0; k < resX + 2; ++k) out[k] = g.heights[k * zg + gz];
    return;
  }
  out[0] = g.heights[z + 1];
  out[resX + 1] = g.heights[(resX + 1) * zg + z + 1];
  const float* __restrict y = &g.vertices[static_cast<ptrdiff_t>(z) * resX].y;
  for (int x = 0; x < resX; ++x) out[x + 1] = y[3 * x];
}

// One row of normals from its heights and the rows below and above (each with its ghost ends),
// with the running lowest and highest height per column. With kSplit the normals are worked out
// as three plain arrays first and then interleaved into the vertex-ordered normals: GCC does not
// vectorise the interleaving store for SSE2, the maths it does. Separate loops: clang vectorises
// none of them when joined.
template <bool kSplit>
WATER_INLINE void NormalRow(float* __restrict o, float* __restrict soa, float* __restrict lo,
                            float* __restrict hi, const float* __restrict down,
                            const float* __restrict row, const float* __restrict up, int resX,
                            float sx, float sz) {
  if constexpr (!kSplit) {
    for (int x = 0; x < resX; ++x) {
      const float gx = (row[x + 2] - row[x]) * sx, gz = (up[x + 1] - down[x + 1]) * sz;
      const float inv = 1.f / std::sqrt(gx * gx + 1.f + gz * gz);
      o[3 * x] = -gx * inv;
      o[3 * x + 1] = inv;
      o[3 * x + 2] = -gz * inv;
    }
  }
  float* __restrict nx = soa;
  float* __restrict ny = soa + resX;
  float* __restrict nz = soa + 2 * resX;
  for (int x = 0; x < resX && kSplit; ++x) {
    const float gx = (row[x + 2] - row[x]) * sx, gz = (up[x + 1] - down[x + 1]) * sz;
    const float inv = 1.f / std::sqrt(gx * gx + 1.f + gz * gz);
    nx[x] = -gx * inv;
    ny[x] = inv;
    nz[x] = -gz * inv;
  }
  for (int x = 0; x < resX && kSplit; ++x) {
    o[3 * x] = nx[x];
    o[3 * x + 1] = ny[x];
    o[3 * x + 2] = nz[x];
  }
  for (int x = 0; x < resX; ++x) {
    const float y = row[x + 1];
    lo[x] = y < lo[x] ? y : lo[x];
    hi[x] = y > hi[x] ? y : hi[x];
  }
}

template <bool kSplit>
WATER_INLINE void NormalsAll(const WaveGridView& g, float sx, float sz, eng::Vec3* normals,
                             float& minHeight, float& maxHeight) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  const ptrdiff_t w = resX + 2;
  float* rows[3] = {g.scratch, g.scratch + w, g.scratch + 2 * w};
  float* lo = g.scratch + 3 * w;
  float* hi = lo + resX;
  float* soa = hi + resX;
  GatherRow(g, -1, rows[0]);
  GatherRow(g, 0, rows[1]);
  for (int x = 0; x < resX; ++x) lo[x] = hi[x] = rows[1][x + 1];
  for (int z = 0; z < resZ; ++z) {
    GatherRow(g, z + 1, rows[2]);
    NormalRow<kSplit>(&normals[static_cast<ptrdiff_t>(z) * resX].x, soa, lo, hi, rows[0], rows[1],
                      rows[2], resX, sx, sz);
    float* t = rows[0];
    rows[0] = rows[1];
    rows[1] = rows[2];
    rows[2] = t;
  }
  float a = lo[0], b = hi[0];
  for (int x = 1; x < resX; ++x) {
    a = lo[x] < a ? lo[x] : a;
    b = hi[x] > b ? hi[x] : b;
  }
  minHeight = a;
  maxHeight = b;
}

void NormalsPlain(const WaveGridView& g, float sx, float sz, eng::Vec3* n, float& lo, float& hi) {
  NormalsAll<true>(g, sx, sz, n, lo, hi);
}

bool StepPlain(const WaveGridView& g, const WaveStepParams& p, const Work& w) {
  const bool awake = StepColumns(g, p, w);
  if (g.vertices) WriteVerticesFrom(g, 0);
  return awake;
}

#if WATER_X86
struct Avx2Consts {
  __m256 L, negL, zero, dt, k, damping, half, thr, allFree;
};

// Eight samples at h, vel, acc (and their fixed flags, or null: none fixed), written out by hand:
// GCC's own AVX2 form of IntegrateColumn is about a quarter slower with fixed flags. Every
// operation is IntegrateColumn's, lane by lane, in the same order, so the results are the same
// bits.
__attribute__((target("avx2"), always_inline)) inline void Integrate8At(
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
}

// IntegrateColumn eight rows at a time, the rows past the last eight as IntegrateColumn.
__attribute__((target("avx2"))) int IntegrateColumnAvx2(float* h, float* vel, const float* acc,
                                                        const uint8_t* fixed, float* lanes, int n,
                                                        const WaveStepParams& p) {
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
  int z = 0;
  for (; z + 8 <= n; z += 8) {
    __m256 e = _mm256_loadu_ps(lanes + z);
    Integrate8At(h + z, vel + z, acc + z, fixed ? fixed + z : nullptr, c, e, awake);
    _mm256_storeu_ps(lanes + z, e);
  }
  int result = _mm256_movemask_ps(awake) != 0;
  if (z < n)
    result |= fixed ? IntegrateColumn<true>(h + z, vel + z, acc + z, fixed + z, lanes + z, n - z, p)
                    : IntegrateColumn<false>(h + z, vel + z, acc + z, nullptr, lanes + z, n - z, p);
  return result;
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

// The vertex heights of rows [0, resZ) from the heights the cells now hold, eight rows at a
// time: heights are kept by column and vertices by row, so 8 x 8 tiles are turned round in
// registers, and the vertex rows are then written front to back in three wide stores per eight
// vertices.
__attribute__((target("avx2"))) void WriteVerticesAvx2(const WaveGridView& g) {
  const int resX = g.resolutionX, resZ = g.resolutionZ;
  const ptrdiff_t zg = resZ + 2;
  const int rows8 = resZ / 8 * 8;
  for (int z = 0; z < rows8; z += 8) {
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
  WriteVerticesFrom(g, rows8);
}

__attribute__((target("avx2"))) bool StepAvx2(const WaveGridView& g, const WaveStepParams& p,
                                              const Work& w) {
  const bool awake = StepColumns(g, p, w, IntegrateColumnAvx2);
  if (g.vertices) WriteVerticesAvx2(g);
  return awake;
}

__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,prefer-vector-width=512"))) bool
StepAvx512(const WaveGridView& g, const WaveStepParams& p, const Work& w) {
  const bool awake = StepColumns(g, p, w);
  if (g.vertices) WriteVerticesAvx2(g);
  return awake;
}
__attribute__((target("avx2"))) void NormalsAvx2(const WaveGridView& g, float sx, float sz,
                                                 eng::Vec3* n, float& lo, float& hi) {
  NormalsAll<false>(g, sx, sz, n, lo, hi);
}

__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,prefer-vector-width=512"))) void
NormalsAvx512(const WaveGridView& g, float sx, float sz, eng::Vec3* n, float& lo, float& hi) {
  NormalsAll<false>(g, sx, sz, n, lo, hi);
}
#endif

using StepFn = bool (*)(const WaveGridView&, const WaveStepParams&, const Work&);

StepFn StepFor(WaveKernel k) {
#if WATER_X86
  if (k == WaveKernel::Avx2) return StepAvx2;
  if (k == WaveKernel::Avx512) return StepAvx512;
#endif
  (void)k;
  return StepPlain;
}

std::atomic<int> chosenKernel{-1};

}  // namespace

bool WaveKernelSupported(WaveKernel k) {
  switch (k) {
    case WaveKernel::Plain:
      return true;
#if WATER_X86
    case WaveKernel::Avx2:
      return __builtin_cpu_supports("avx2");
    case WaveKernel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
#endif
    default:
      return false;
  }
}

const char* WaveKernelName(WaveKernel k) {
  switch (k) {
    case WaveKernel::Avx2:
      return "avx2";
    case WaveKernel::Avx512:
      return "avx512";
    default:
      return "plain";
  }
}

WaveKernel BestWaveKernel() {
  static const WaveKernel best = [] {
    if (WaveKernelSupported(WaveKernel::Avx512)) return WaveKernel::Avx512;
    if (WaveKernelSupported(WaveKernel::Avx2)) return WaveKernel::Avx2;
    return WaveKernel::Plain;
  }();
  return best;
}

bool UseWaveKernel(WaveKernel k) {
  if (!WaveKernelSupported(k)) return false;
  chosenKernel.store(static_cast<int>(k), std::memory_order_relaxed);
  return true;
}

WaveKernel CurrentWaveKernel() {
  const int k = chosenKernel.load(std::memory_order_relaxed);
  return k < 0 ? BestWaveKernel() : static_cast<WaveKernel>(k);
}

size_t WaveNormalScratchSize(int resolutionX) {
  return resolutionX <= 0
             ? 0
             : 3 * (static_cast<size_t>(resolutionX) + 2) + 5 * static_cast<size_t>(resolutionX);
}

void WaveNormals(const WaveGridView& g, float invTwoSx, float invTwoSz, eng::Vec3* normals,
                 float& minHeight, float& maxHeight) {
  minHeight = maxHeight = 0.f;
  if (g.resolutionX <= 0 || g.resolutionZ <= 0 || !g.scratch || !g.vertices || !normals) return;
  switch (CurrentWaveKernel()) {
#if WATER_X86
    case WaveKernel::Avx2:
      return NormalsAvx2(g, invTwoSx, invTwoSz, normals, minHeight, maxHeight);
    case WaveKernel::Avx512:
      return NormalsAvx512(g, invTwoSx, invTwoSz, normals, minHeight, maxHeight);
#endif
    default:
      return NormalsPlain(g, invTwoSx, invTwoSz, normals, minHeight, maxHeight);
  }
}

size_t WaveScratchSize(int resolutionX, int resolutionZ) {
  if (resolutionX <= 0 || resolutionZ <= 0) return 0;
  return 3 * static_cast<size_t>(resolutionZ) + 2 + 3 * static_cast<size_t>(resolutionX);
}

WaveStepResult WaveSubStep(const WaveGridView& g, const WaveStepParams& p) {
  if (g.resolutionX <= 0 || g.resolutionZ <= 0 || !g.scratch) return {};
  const Work w = Carve(g);
  WaveStepResult result;
  result.wokeUp = StepFor(CurrentWaveKernel())(g, p, w);
  result.energy = static_cast<float>(TotalEnergy(w.lanes, g.resolutionZ));
  return result;
}

}  // namespace water
