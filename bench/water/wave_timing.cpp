// A timing driver for the wave sub-step and the mesh normals without Google Benchmark, for
// targets that lack it (WebAssembly under node: bench/water/wasm_bench.sh). Runs each size in
// repetitions and prints the median nanoseconds per sample, for the build the CPU is given,
// and a checksum of the heights and the energy so builds can be compared for the same bits.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "water/wave_solver.h"

namespace {

struct Grid {
  int n;
  std::vector<float> heights, velocities, scratch, normalScratch;
  std::vector<eng::Vec3> vertices, normals;
  water::WaveGridView view;
  water::WaveStepParams params;

  explicit Grid(int size) : n(size) {
    heights.assign(static_cast<size_t>(n + 2) * (n + 2), 0.f);
    velocities.assign(static_cast<size_t>(n) * n, 0.f);
    scratch.assign(water::WaveScratchSize(n, n), 0.f);
    normalScratch.assign(water::WaveNormalScratchSize(n), 0.f);
    vertices.assign(static_cast<size_t>(n) * n, eng::Vec3(0.f));
    normals.assign(vertices.size(), eng::Vec3(0.f));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> h(-0.05f, 0.05f);
    for (int x = 0; x < n; ++x)
      for (int z = 0; z < n; ++z) {
        const float v = h(rng);
        heights[static_cast<size_t>(x + 1) * (n + 2) + z + 1] = v;
        vertices[static_cast<size_t>(x + z * n)] = eng::Vec3(x, v, z);
      }
    view.resolutionX = view.resolutionZ = n;
    view.heights = heights.data();
    view.velocities = velocities.data();
    view.vertices = vertices.data();
    view.scratch = scratch.data();
    // Spacing 1, speed 6, a 0.02 s step in four sub-steps, no damping: the waves keep going.
    params.dt = 0.005f;
    params.k = 36.f;
    params.L = 1.f;
    params.cdt = params.dt * 6.f;
    params.damping = 0.f;
    params.sampleSizeX = params.sampleSizeZ = 1.f;
    params.sleepThreshold = 0.001f;
  }
};

template <class F>
double MedianNsPerSample(int n, int reps, int inner, F&& f) {
  std::vector<double> t;
  for (int r = 0; r < reps; ++r) {
    const auto a = std::chrono::steady_clock::now();
    for (int i = 0; i < inner; ++i) f();
    const auto b = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double, std::nano>(b - a).count() / inner /
                (static_cast<double>(n) * n));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

uint32_t Checksum(const std::vector<float>& v, float energy) {
  uint32_t s = 2166136261u;
  auto mix = [&s](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    s = (s ^ u) * 16777619u;
  };
  for (float f : v) mix(f);
  mix(energy);
  return s;
}

}  // namespace

// Optional argument: the build to time (plain, avx2 or avx512); the best one otherwise.
int main(int argc, char** argv) {
  if (argc > 1) {
    bool ok = false;
    for (water::WaveKernel k :
         {water::WaveKernel::Plain, water::WaveKernel::Avx2, water::WaveKernel::Avx512})
      if (std::string(argv[1]) == water::WaveKernelName(k)) ok = water::UseWaveKernel(k);
    if (!ok) {
      std::fprintf(stderr, "water_timing: %s is not a build this CPU runs\n", argv[1]);
      return 2;
    }
  }
  std::printf("build %s; median of 7 repetitions, ns per sample\n",
              water::WaveKernelName(water::CurrentWaveKernel()));
  std::printf("%6s %12s %12s %12s\n", "size", "sub-step", "normals", "checksum");
  for (int n : {64, 128, 256}) {
    Grid g(n);
    const int inner = std::max(10, 4000000 / (n * n));
    float energy = 0.f;
    const double step = MedianNsPerSample(n, 7, inner, [&] {
      water::DenormalGuard guard;
      energy = water::WaveSubStep(g.view, g.params).energy;
    });
    // The same 20 sub-steps from a fresh grid, for a checksum that does not depend on timing.
    Grid c(n);
    for (int i = 0; i < 20; ++i) {
      water::DenormalGuard guard;
      energy = water::WaveSubStep(c.view, c.params).energy;
    }
    water::WaveGridView nv = g.view;
    nv.scratch = g.normalScratch.data();
    float lo = 0.f, hi = 0.f;
    const double normals = MedianNsPerSample(
        n, 7, inner, [&] { water::WaveNormals(nv, 0.5f, 0.5f, g.normals.data(), lo, hi); });
    std::printf("%6d %12.3f %12.3f     %08x\n", n, step, normals, Checksum(c.heights, energy));
  }
  return 0;
}
