// Wave sub-step speed on awake grids, in nanoseconds per sample per sub-step (vertex writes
// included), for every build of the sub-step this CPU runs, next to a plain copy that streams
// the bytes one sub-step must read and write; the mesh refresh per drawn frame is measured in
// coupling_bench.cpp. At the end one table puts them side by side with their ratios.
// For steady figures pin to one core and take medians: taskset -c 3 bench_water
// --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "water/rivulo_descriptor.h"
#include "water/surface_grid.h"
#include "water/wave_solver.h"

namespace {

class BenchGrid : public water::SurfaceGrid {
 public:
  // fixedBorders: the outer ring of samples fixed, so every column has fixed samples.
  explicit BenchGrid(int n, bool fixedBorders = false) {
    if (fixedBorders) {
      flags_.OnEnable();
      flags_.SetResolution(n, n);
      flags_.FixBorders();
    }
    InitializeStandalone(n, n, static_cast<float>(n - 1), static_cast<float>(n - 1),
                         fixedBorders ? flags_.FixedGridRef() : nullptr);
    damping = 0.f;  // keeps the waves going for the whole run
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> h(-0.05f, 0.05f);
    for (int x = 0; x < n; ++x)
      for (int z = 0; z < n; ++z) SetHeight(x, z, h(rng), false);
    isAwake_ = true;
  }

 private:
  water::RivuloDescriptor flags_;
};

// Bytes one sub-step must move: it reads the ghost-grid heights, the velocities and the fixed
// flags, and writes the heights, the velocities and the vertex heights.
size_t SubStepBytes(int n) {
  const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(n);
  const size_t ghost = static_cast<size_t>(n + 2) * static_cast<size_t>(n + 2);
  return (ghost * 4 + samples * 4 + samples) + (ghost * 4 + samples * 4 + samples * 4);
}

// Bytes the sub-step moves in practice: the vertices are 12-byte positions, so writing their
// heights reads and writes whole vertices (12 + 12 bytes a sample instead of 4).
size_t SubStepBytesWithVertices(int n) {
  const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(n);
  return SubStepBytes(n) + samples * (12 + 12 - 4);
}

void PerSample(benchmark::State& state, int n, size_t bytes) {
  const double samples = static_cast<double>(n) * n;
  state.counters["ns_per_sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_WaveSubStep(benchmark::State& state, water::WaveKernel kernel, bool fixedBorders) {
  const int n = static_cast<int>(state.range(0));
  if (!water::UseWaveKernel(kernel)) {
    state.SkipWithError("not supported on this CPU");
    return;
  }
  BenchGrid g(n, fixedBorders);
  for (auto _ : state) {
    g.UpdateDataGrid();
    benchmark::DoNotOptimize(g.Heights().data());
  }
  water::UseWaveKernel(water::BestWaveKernel());
  PerSample(state, n, SubStepBytes(n));
}

// A copy reads and writes what it moves: half the bytes each way.
void StreamCopy(benchmark::State& state, size_t bytes) {
  const int n = static_cast<int>(state.range(0));
  const size_t half = bytes / 2;
  std::vector<char> src(half, 1), dst(half, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), half);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  PerSample(state, n, bytes);
}

void BM_StreamCopySameBytes(benchmark::State& state) {
  StreamCopy(state, SubStepBytes(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StreamCopySameBytes)->Arg(64)->Arg(128)->Arg(256);

void BM_StreamCopyWithWholeVertices(benchmark::State& state) {
  StreamCopy(state, SubStepBytesWithVertices(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StreamCopyWithWholeVertices)->Arg(64)->Arg(128)->Arg(256);

// Keeps the console output and notes each run's ns_per_sample (the median where there are
// repetitions) for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perSample;  // "name/size" -> ns per sample (counters are in s)
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool aggregate = r.run_type == Run::RT_Aggregate;
      if (aggregate && r.aggregate_name != "median") continue;
      auto it = r.counters.find("ns_per_sample");
      if (it == r.counters.end()) it = r.counters.find("ns_per_covered_sample");
      if (it == r.counters.end()) continue;
      std::string name = r.run_name.str();
      // A median replaces single runs of the same name.
      if (aggregate || !perSample.count(name)) perSample[name] = it->second.value * 1e9;
    }
  }
  double Get(const std::string& name) const {
    auto it = perSample.find(name);
    return it == perSample.end() ? 0 : it->second;
  }
};

void PrintTable(const TableReporter& t) {
  std::printf("\nns per sample (median where repeated); ratios against the AVX2 sub-step\n");
  std::printf("%-34s %10s %10s %10s\n", "", "64", "128", "256");
  auto row = [&](const std::string& label, const std::string& name, bool ratio) {
    double v[3];
    const int sizes[3] = {64, 128, 256};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
      v[i] = t.Get(name + "/" + std::to_string(sizes[i]));
      any = any || v[i] > 0;
    }
    if (!any) return;
    std::printf("%-34s", label.c_str());
    for (int i = 0; i < 3; ++i) {
      const double ref = t.Get("BM_WaveSubStep/avx2/" + std::to_string(sizes[i]));
      if (ratio && ref > 0 && v[i] > 0)
        std::printf(" %5.2f %4.2fx", v[i], v[i] / ref);
      else
        std::printf(" %10.2f", v[i]);
    }
    std::printf("\n");
  };
  for (water::WaveKernel k :
       {water::WaveKernel::Plain, water::WaveKernel::Avx2, water::WaveKernel::Avx512})
    row(std::string("sub-step, ") + water::WaveKernelName(k),
        std::string("BM_WaveSubStep/") + water::WaveKernelName(k), true);
  for (water::WaveKernel k :
       {water::WaveKernel::Plain, water::WaveKernel::Avx2, water::WaveKernel::Avx512})
    row(std::string("  ... fixed borders, ") + water::WaveKernelName(k),
        std::string("BM_WaveSubStepFixedBorders/") + water::WaveKernelName(k), true);
  row("copy of the bytes a sub-step moves", "BM_StreamCopySameBytes", true);
  row("  ... with whole vertices", "BM_StreamCopyWithWholeVertices", true);
  row("mesh refresh per frame", "BM_MeshRefresh", true);
  row("  ... plain build", "BM_MeshRefreshPlain", true);
  row("mesh refresh, generic normals", "BM_MeshRefreshGenericNormals", true);
}

}  // namespace

int main(int argc, char** argv) {
  for (water::WaveKernel k :
       {water::WaveKernel::Plain, water::WaveKernel::Avx2, water::WaveKernel::Avx512}) {
    if (!water::WaveKernelSupported(k)) continue;
    for (bool borders : {false, true})
      benchmark::RegisterBenchmark(
          (std::string(borders ? "BM_WaveSubStepFixedBorders/" : "BM_WaveSubStep/") +
           water::WaveKernelName(k))
              .c_str(),
          BM_WaveSubStep, k, borders)
          ->Arg(64)
          ->Arg(128)
          ->Arg(256);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter);
  benchmark::Shutdown();
  return 0;
}
