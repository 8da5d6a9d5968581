// Wave sub-step speed on awake grids, in nanoseconds per sample per sub-step (vertex writes
// included), next to a plain copy that streams the same number of bytes one sub-step must read
// and write, so the distance to the memory limit can be read off as a ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "water/surface_grid.h"

namespace {

class BenchGrid : public water::SurfaceGrid {
 public:
  explicit BenchGrid(int n) {
    InitializeStandalone(n, n, static_cast<float>(n - 1), static_cast<float>(n - 1));
    damping = 0.f;  // keeps the waves going for the whole run
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> h(-0.05f, 0.05f);
    for (int x = 0; x < n; ++x)
      for (int z = 0; z < n; ++z) SetHeight(x, z, h(rng), false);
    _isAwake = true;
  }
};

// Bytes one sub-step must move: it reads the ghost-grid heights, the velocities and the fixed
// flags, and writes the heights, the velocities and the vertex heights.
size_t SubStepBytes(int n) {
  const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(n);
  const size_t ghost = static_cast<size_t>(n + 2) * static_cast<size_t>(n + 2);
  return (ghost * 4 + samples * 4 + samples) + (ghost * 4 + samples * 4 + samples * 4);
}

void BM_WaveSubStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchGrid g(n);
  for (auto _ : state) {
    g.UpdateDataGrid();
    benchmark::DoNotOptimize(g.Heights().data());
  }
  const double samples = static_cast<double>(n) * n;
  state.counters["ns_per_sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(SubStepBytes(n)));
}
BENCHMARK(BM_WaveSubStep)->Arg(64)->Arg(128)->Arg(256);

// A copy reads and writes what it moves: half the sub-step's bytes each way.
void BM_StreamCopySameBytes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const size_t half = SubStepBytes(n) / 2;
  std::vector<char> src(half, 1), dst(half, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), half);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  const double samples = static_cast<double>(n) * n;
  state.counters["ns_per_sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(SubStepBytes(n)));
}
BENCHMARK(BM_StreamCopySameBytes)->Arg(64)->Arg(128)->Arg(256);

// Bytes the sub-step moves in practice: the vertices are 12-byte positions, so writing their
// heights reads and writes whole vertices (12 + 12 bytes a sample instead of 4).
size_t SubStepBytesWithVertices(int n) {
  const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(n);
  return SubStepBytes(n) + samples * (12 + 12 - 4);
}

void BM_StreamCopyWithWholeVertices(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const size_t half = SubStepBytesWithVertices(n) / 2;
  std::vector<char> src(half, 1), dst(half, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), half);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  const double samples = static_cast<double>(n) * n;
  state.counters["ns_per_sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(SubStepBytesWithVertices(n)));
}
BENCHMARK(BM_StreamCopyWithWholeVertices)->Arg(64)->Arg(128)->Arg(256);

}  // namespace
