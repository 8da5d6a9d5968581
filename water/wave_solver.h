// The wave propagation sub-step on raw grid arrays. One pass over the grid column by column (the
// pulls of a column from the old heights of its neighbours, then its samples integrated in place),
// then the vertex heights row by row. The same source serves every target: plain branch-free
// loops the compiler vectorises (SSE2, NEON, WebAssembly SIMD), and on x86 the same loops built
// for AVX2 (with the integration and the vertex writes in intrinsics) and for AVX-512, chosen at
// run time. The mesh normals come from the heights the same way. Every path gives the same bits,
// the kinetic energy included: it is summed per row across the columns in float, the rows then in
// fixed blocks of eight in float and those totals in double. That is nearer the exact sum than a
// strictly sequential float sum, which itself strays by up to about 1e-5 (relative) at 65536
// samples. No allocation; depends on nothing but the standard library and GLM's vector type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/math.h"

namespace water {

// Layouts: heights[gx * (resolutionZ + 2) + gz] over the ghost grid; velocities and the fixed
// flags here [x * resolutionZ + z] (the solver's column order; the descriptor keeps its flags as
// x + z * resolutionX); vertices [x + z * resolutionX].
struct WaveGridView {
  int resolutionX = 0;
  int resolutionZ = 0;
  float* heights = nullptr;
  float* velocities = nullptr;
  eng::Vec3* vertices = nullptr;           // may be null: no vertex follows the heights
  const uint8_t* fixedByColumn = nullptr;  // may be null: no sample is fixed
  float* scratch = nullptr;  // WaveScratchSize (or for the normals WaveNormalScratchSize) floats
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

// Without scratch space (or with a grid of no samples) nothing is done.
WaveStepResult WaveSubStep(const WaveGridView& grid, const WaveStepParams& p);

// The builds of the sub-step. WaveSubStep uses the best one the CPU runs unless another is
// chosen (tests and benchmarks compare them).
enum class WaveKernel { Plain, Avx2, Avx512 };
bool WaveKernelSupported(WaveKernel k);
const char* WaveKernelName(WaveKernel k);
WaveKernel BestWaveKernel();
// False (and nothing changes) for a kernel this CPU cannot run.
bool UseWaveKernel(WaveKernel k);
WaveKernel CurrentWaveKernel();

// The normals of the grid mesh, [x + z * resolutionX], from the heights the vertices hold (the
// ghost ring beyond the edges): (-dh/dx, 1, -dh/dz) normalised, by central differences, with
// invTwoSx = 0.5 / sampleSizeX and invTwoSz = 0.5 / sampleSizeZ. Also gives the lowest and
// highest vertex height. Uses WaveNormalScratchSize floats of scratch; same build choice and
// same bits on every build as the sub-step.
size_t WaveNormalScratchSize(int resolutionX);
void WaveNormals(const WaveGridView& grid, float invTwoSx, float invTwoSz, eng::Vec3* normals,
                 float& minHeight, float& maxHeight);

// Flush-to-zero (and on x86 denormals-are-zero) for the scope of the solver loop, restored
// afterwards: decaying waves would otherwise crawl through subnormal floats at a fraction of the
// speed, and the flushing is part of the results every CPU must agree on. WebAssembly has no
// such mode: there the subnormals are kept.
class DenormalGuard {
 public:
  DenormalGuard();
  ~DenormalGuard();
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
  // The floating-point control register, where the CPU has one (not in WebAssembly).
  [[maybe_unused]] uint64_t saved_ = 0;
};

}  // namespace water
