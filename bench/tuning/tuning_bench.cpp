// What the tuning costs while playing: a poll of the files' stamps that finds nothing changed
// (the case of almost every poll), and a whole reload of the folder (read, check, apply).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/tuning/tuning.h"
#include "game/tuning/tuning_files.h"
#include "game/tuning/tuning_watch.h"
#include "platform/core/log.h"

namespace {

std::string FreshTuningDir() {
  const char* base = std::getenv("BENCH_DIR");
  std::string tmpl = std::string(base ? base : "/tmp") + "/shaverun-bench-XXXXXX";
  const char* made = ::mkdtemp(tmpl.data());
  std::string error;
  if (made) game::TuningFiles::WriteAll(made, game::DefaultTuning(), error);
  return made ? made : std::string();
}

void BM_PollUnchanged(benchmark::State& state) {
  const std::string dir = FreshTuningDir();
  eng::LogCapture quiet;
  game::TuningWatch watch;
  watch.Start(dir);
  // Every call looks at the stamps (a poll's worth of time each).
  for (auto _ : state) benchmark::DoNotOptimize(watch.Poll(game::TuningWatch::kPollSeconds));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PollUnchanged)->Unit(benchmark::kMicrosecond);

void BM_Reload(benchmark::State& state) {
  const std::string dir = FreshTuningDir();
  eng::LogCapture quiet;
  game::TuningWatch watch;
  watch.Start(dir);
  for (auto _ : state) benchmark::DoNotOptimize(watch.Reload());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMicrosecond);

}  // namespace
