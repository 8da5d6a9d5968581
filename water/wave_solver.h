// The wave propagation sub-step on raw grid arrays, in its fast form (where the CPU has AVX2:
// one pass over the grid column by column, eight samples at a time, then the vertex heights row
// by row), with results bit-identical to the plain form (pull pass, then the in-place
// integration sweep over the ghost grid). Only the kinetic energy is summed in another order:
// per vector lane of each eight rows across the columns, those totals in double. That is nearer
// the exact sum than a strictly sequential float sum, which itself strays by up to about 1e-5
// (relative) at 65536 samples.
// No allocation; depends on nothing but the standard library and GLM's vector type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/math.h"

namespace water {

// Layouts: heights[gx * (resolutionZ + 2) + gz] over the ghost grid; velocities, accelerations
// and the fixed flags here [x * resolutionZ + z] (the solver's column order; the descriptor keeps
// its flags as x + z * resolutionX); vertices [x + z * resolutionX].
struct WaveGridView {
  int resolutionX = 0;
  int resolutionZ = 0;
  float* heights = nullptr;
  float* velocities = nullptr;
  float* accelerations = nullptr;
  eng::Vec3* vertices = nullptr;           // may be null: no vertex follows the heights
  const uint8_t* fixedByColumn = nullptr;  // may be null: no sample is fixed
  // WaveScratchSize floats of working space, or null. With it the sub-step goes over the grid
  // once, column by column, and leaves the accelerations alone; without it the pulls are
  // written to the accelerations first.
  float* scratch = nullptr;
};

size_t WaveScratchSize(int resolutionX, int resolutionZ);

struct WaveStepParams {
  float dt = 0;   // sub-step length
  float k = 0;    // c*c / (sampleSizeX * sampleSizeZ)
  float L = 0;    // pull that goes through the velocity
  float cdt = 0;  // dt * c
  float damping = 0;
  float sampleSizeX = 0;
  float sampleSizeZ = 0;
  float sleepThreshold = 0;
};

struct WaveStepResult {
  float energy = 0;
  bool wokeUp = false;  // some free sample got a height other than exactly sleepThreshold
};

WaveStepResult WaveSubStep(const WaveGridView& grid, const WaveStepParams& p);

// Flush-to-zero and denormals-are-zero for the scope of the solver loop, restored afterwards:
// decaying waves would otherwise crawl through subnormal floats at a fraction of the speed.
class DenormalGuard {
 public:
  DenormalGuard();
  ~DenormalGuard();
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
  unsigned saved_ = 0;
};

}  // namespace water
