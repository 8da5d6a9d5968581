// What a progress save costs the thread that asks for it: the atomic replacement done in place
// (write, fsync, rename, directory fsync) against handing the same bytes to the background writer.
// The data directory is a fresh folder under /tmp (or $BENCH_DIR), so the figures are the disk's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/io/file_writer.h"
#include "platform/io/storage.h"

namespace {

std::string FreshDir() {
  const char* base = std::getenv("BENCH_DIR");
  std::string tmpl = std::string(base ? base : "/tmp") + "/shaverun-bench-XXXXXX";
  const char* made = ::mkdtemp(tmpl.data());
  return made ? made : std::string();
}

const std::string kRecord(140, 'r');  // as long as a progress file

void BM_SaveInPlace(benchmark::State& state) {
  const std::string dir = FreshDir();
  for (auto _ : state) eng::Storage::WriteFileAtomic(dir + "/player.dat", kRecord);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveInPlace)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The caller's cost only; the writes themselves go on behind it (one pending write per path, so
// a burst coalesces). The flush after the loop is not timed.
void BM_SaveThroughTheBackgroundWriter(benchmark::State& state) {
  const std::string dir = FreshDir();
  eng::FileWriter writer;
  for (auto _ : state) writer.Write(dir + "/player.dat", kRecord);
  writer.Flush();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveThroughTheBackgroundWriter)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
