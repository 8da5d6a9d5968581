#include "water/wave_solver.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#define WATER_SSE 1
#endif

namespace water {

DenormalGuard::DenormalGuard() {
#if WATER_SSE
  saved_ = _mm_getcsr();
  _mm_setcsr(saved_ | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#endif
}

DenormalGuard::~DenormalGuard() {
#if WATER_SSE
  _mm_setcsr(saved_);
#endif
}

namespace {

// The implicit upwind step of one ghost cell towards its inner neighbour.
inline float Relax(float h, float neighbour, float s, float cdt) {
  return ((s * h) + cdt * neighbour) / (cdt + s);
}

// A ghost column (0 or resolutionX + 1) against the sample column beside it.
inline void RelaxGhostColumn(float* ghost, const float* inner, int resZ, const WaveStepParams& p) {
  ghost[0] = Relax(ghost[0], inner[1], p.sampleSizeZ, p.cdt);
  for (int j = 1; j <= resZ; ++j) ghost[j] = Relax(ghost[j], inner[j], p.sampleSizeX, p.cdt);
  ghost[resZ + 1] = Relax(ghost[resZ + 1], inner[resZ], p.sampleSizeZ, p.cdt);
}

// Pull of every sample of one column from the heights of its own and its two neighbouring
// columns (all from before the sub-step).
inline void Pull(const float* left, const float* mid, const float* right, float* acc, int resZ) {
  int j = 1;
#if WATER_SSE
  const __m128 quarter = _mm_set1_ps(0.25f);
  for (; j + 3 <= resZ; j += 4) {
    __m128 s = _mm_add_ps(_mm_loadu_ps(left + j), _mm_loadu_ps(right + j));
    s = _mm_add_ps(s, _mm_loadu_ps(mid + j - 1));
    s = _mm_add_ps(s, _mm_loadu_ps(mid + j + 1));
    _mm_storeu_ps(acc + j - 1, _mm_sub_ps(_mm_mul_ps(s, quarter), _mm_loadu_ps(mid + j)));
  }
#endif
  for (; j <= resZ; ++j)
    acc[j - 1] = ((((left[j] + right[j]) + mid[j - 1]) + mid[j + 1]) * 0.25f) - mid[j];
}

struct Lanes {
#if WATER_SSE
  __m128 energy = _mm_setzero_ps();
  __m128 awake = _mm_setzero_ps();
#endif
  float energyTail = 0;
  bool awakeTail = false;
};

// Integration of the samples of one column, in place.
inline void Integrate(float* h, float* vel, const float* acc, eng::Vec3* vert, const uint8_t* fixed,
                      int x, int resX, int resZ, const WaveStepParams& p, Lanes& lanes) {
  int z = 0;
#if WATER_SSE
  const __m128 L = _mm_set1_ps(p.L);
  const __m128 negL = _mm_set1_ps(-p.L);
  const __m128 zero = _mm_setzero_ps();
  const __m128 dt = _mm_set1_ps(p.dt);
  const __m128 k = _mm_set1_ps(p.k);
  const __m128 damping = _mm_set1_ps(p.damping);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 thr = _mm_set1_ps(p.sleepThreshold);
  for (; z + 4 <= resZ; z += 4) {
    const __m128 a = _mm_loadu_ps(acc + z);
    // e = 0; if a > L: e = (a - L) + e; then if a < -L: e = (L + a) + e.
    __m128 e = _mm_and_ps(_mm_cmpgt_ps(a, L), _mm_add_ps(_mm_sub_ps(a, L), zero));
    e = _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(a, negL), _mm_add_ps(_mm_add_ps(L, a), e)),
                  _mm_andnot_ps(_mm_cmplt_ps(a, negL), e));
    const __m128 v = _mm_loadu_ps(vel + z);
    const __m128 vn = _mm_add_ps(
        v, _mm_mul_ps(dt, _mm_sub_ps(_mm_mul_ps(k, _mm_sub_ps(a, e)), _mm_mul_ps(v, damping))));
    _mm_storeu_ps(vel + z, vn);
    lanes.energy = _mm_add_ps(lanes.energy, _mm_mul_ps(_mm_mul_ps(vn, vn), half));
    const __m128 old = _mm_loadu_ps(h + 1 + z);
    const __m128 hn = _mm_add_ps(old, _mm_add_ps(e, _mm_mul_ps(dt, vn)));
    __m128 freeMask;
    if (fixed) {
      const size_t f = static_cast<size_t>(x + z * resX);
      const size_t r = static_cast<size_t>(resX);
      freeMask = _mm_castsi128_ps(_mm_cmpeq_epi32(
          _mm_set_epi32(fixed[f + 3 * r], fixed[f + 2 * r], fixed[f + r], fixed[f]),
          _mm_setzero_si128()));
    } else {
      freeMask = _mm_castsi128_ps(_mm_set1_epi32(-1));
    }
    const __m128 out = _mm_or_ps(_mm_and_ps(freeMask, hn), _mm_andnot_ps(freeMask, old));
    _mm_storeu_ps(h + 1 + z, out);
    // A free sample whose new height is a number other than the threshold keeps it awake.
    lanes.awake = _mm_or_ps(
        lanes.awake,
        _mm_and_ps(freeMask, _mm_or_ps(_mm_cmplt_ps(hn, thr), _mm_cmpgt_ps(hn, thr))));
    if (vert) {
      alignas(16) float o[4];
      _mm_store_ps(o, out);
      eng::Vec3* vp = vert + x + static_cast<ptrdiff_t>(z) * resX;
      vp[0].y = o[0];
      vp[resX].y = o[1];
      vp[2 * resX].y = o[2];
      vp[3 * resX].y = o[3];
    }
  }
#endif
  for (; z < resZ; ++z) {
    const float a = acc[z];
    float e = 0.f;
    if (a > p.L) e = (a - p.L) + e;
    if (a < -p.L) e = (p.L + a) + e;
    const float v = vel[z];
    const float vn = v + p.dt * ((p.k * (a - e)) - v * p.damping);
    vel[z] = vn;
    lanes.energyTail = lanes.energyTail + (vn * vn) * 0.5f;
    const size_t lin = static_cast<size_t>(x + z * resX);
    if (fixed && fixed[lin]) continue;
    const float hn = h[1 + z] + (e + p.dt * vn);
    h[1 + z] = hn;
    if (vert) vert[lin].y = hn;
    if (hn < p.sleepThreshold || hn > p.sleepThreshold) lanes.awakeTail = true;
  }
}

}  // namespace

WaveStepResult WaveSubStep(const WaveGridView& g, const WaveStepParams& p) {
  const int resX = g.resolutionX;
  const int resZ = g.resolutionZ;
  const ptrdiff_t zg = resZ + 2;
  float* H = g.heights;
  auto col = [&](int i) { return H + i * zg; };
  Lanes lanes;
  double energy = 0.0;
  if (resX <= 0 || resZ <= 0) return {};

  // The plain form updates in place along one sweep; its ghost cells on the low sides see
  // their neighbours from before the sub-step and those on the high sides see them after.
  // The pull of column i + 1 is taken before column i changes, so every pull still reads the
  // old heights while the whole sub-step stays one pass.
  Pull(col(0), col(1), col(2), g.accelerations, resZ);
  RelaxGhostColumn(col(0), col(1), resZ, p);
  for (int i = 1; i <= resX; ++i) {
    float* c = col(i);
    if (i < resX)
      Pull(c, col(i + 1), col(i + 2), g.accelerations + static_cast<ptrdiff_t>(i) * resZ, resZ);
    c[0] = Relax(c[0], c[1], p.sampleSizeZ, p.cdt);
    const int x = i - 1;
    Integrate(c, g.velocities + static_cast<ptrdiff_t>(x) * resZ,
              g.accelerations + static_cast<ptrdiff_t>(x) * resZ, g.vertices, g.fixed, x, resX,
              resZ, p, lanes);
    c[resZ + 1] = Relax(c[resZ + 1], c[resZ], p.sampleSizeZ, p.cdt);
    // Column totals go into a double, so the energy is close to the exact sum of its terms.
#if WATER_SSE
    alignas(16) float e[4];
    _mm_store_ps(e, lanes.energy);
    lanes.energy = _mm_setzero_ps();
    energy += static_cast<double>((e[0] + e[1]) + (e[2] + e[3]));
#endif
    energy += static_cast<double>(lanes.energyTail);
    lanes.energyTail = 0.f;
  }
  RelaxGhostColumn(col(resX + 1), col(resX), resZ, p);

  WaveStepResult r;
  r.energy = static_cast<float>(energy);
#if WATER_SSE
  r.wokeUp = _mm_movemask_ps(lanes.awake) != 0 || lanes.awakeTail;
#else
  r.wokeUp = lanes.awakeTail;
#endif
  return r;
}

}  // namespace water
