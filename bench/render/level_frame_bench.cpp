// Whole drawn frames of the level scene in a 540 x 960 window: a seeded autoplayed day-12 level
// with the scripted players, as `shaverun --autoplay` runs it. DrawnLevelFrame times one frame
// (input, physics, updates, the scene and overlay draw, then a glFinish) from the moment the
// first piece is being shaved, and reports per frame the draw calls and triangles, the CPU time
// of submitting the scene and the overlay, and the C heap allocations (malloc: ours, the window
// system's and the GL driver's) made on the main thread by the window's event pump, the scene
// draw, the overlay draw and the buffer swap. FirstDrawnFrame times the very first frame of a
// fresh window and engine. Needs X: a private Xvfb is started when there is none.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/day_data_dir.h"
#include "game/final/auto_waxer.h"
#include "game/level/auto_starter.h"
#include "game/level/player_data.h"
#include "game/level/player_data_file.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "tests/render/xvfb.h"
#include "tests/support/malloc_counter.h"

namespace game {
namespace {

constexpr float kFrameTime = 1.f / 60.f;

// The main thread's malloc count at points of the frame: K names the point, O is where it sits
// among the engine's systems.
std::array<uint64_t, 8> g_marks;
std::array<std::chrono::steady_clock::time_point, 8> g_times;
template <eng::Stage S, int K, int O>
struct Mark : eng::EngineSystem {
  void Run(eng::Stage stage, float) override {
    if (stage != S) return;
    g_marks[K] = eng::test_support::ThreadMallocCount();
    g_times[K] = std::chrono::steady_clock::now();
  }
  int order() const override { return O; }
};
// Before and after the window's event pump, around the scene draw (order 0) and the overlay
// (order 100), and around the buffer swap (order 100000).
void AddMarks(eng::Engine& e) {
  e.System<Mark<eng::Stage::BeginFrame, 0, INT_MIN>>();
  e.System<Mark<eng::Stage::BeginFrame, 1, -1999>>();
  e.System<Mark<eng::Stage::Draw, 2, -1>>();
  e.System<Mark<eng::Stage::Draw, 3, 50>>();
  e.System<Mark<eng::Stage::Draw, 4, INT_MAX>>();
  e.System<Mark<eng::Stage::EndFrame, 5, 99999>>();
  e.System<Mark<eng::Stage::EndFrame, 6, INT_MAX>>();
}

struct Game {
  bench::DayDataDir data{12};
  std::unique_ptr<eng::Window> window;  // declared first: outlives the engine
  std::unique_ptr<eng::Engine> engine;
  bool ok = false;

  Game() {
    std::string why = eng::testing::EnsureDisplay();
    if (!why.empty()) {
      std::fprintf(stderr, "no display: %s\n", why.c_str());
      return;
    }
    eng::Random::Global().Seed(1);
    eng::Storage::SetDataDir(data.path);
    window = eng::Window::Open({540, 960, "bench", true, false, false});
    if (!window) return;
    engine = std::make_unique<eng::Engine>();
    auto& input = engine->System<eng::InputSystem>();
    window->Attach(*engine);
    engine->System<AutoPlayer>().Use(&input.Scripted());
    engine->System<AutoStarter>().Use(&input.Scripted());
    engine->System<AutoWaxer>().Use(&input.Scripted());
    AddMarks(*engine);
    RegisterScenes(*engine);
    engine->LoadScene(kLevelScene);
    ok = true;
  }
  ~Game() { engine.reset(); }

  // One frame, waited for until the GL has drawn it; its wall time in seconds.
  double Frame() {
    auto start = std::chrono::steady_clock::now();
    engine->Frame(kFrameTime);
    eng::GLRenderer::Finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void BM_DrawnLevelFrame(benchmark::State& state) {
  Game g;
  if (!g.ok) {
    state.SkipWithError("no window");
    return;
  }
  // Past the tap to play and into the first piece.
  for (int i = 0; i < 240; ++i) g.Frame();
  auto& rs = g.engine->System<eng::RenderSystem>();
  std::vector<double> times;
  times.reserve(static_cast<size_t>(state.max_iterations));
  double draws = 0, triangles = 0, maxDraws = 0;
  double pump = 0, scene = 0, overlay = 0, swap = 0, submit = 0;
  eng::test_support::CountMallocsOnThisThread(true);
  for (auto _ : state) {
    double t = g.Frame();
    pump += static_cast<double>(g_marks[1] - g_marks[0]);
    scene += static_cast<double>(g_marks[3] - g_marks[2]);
    overlay += static_cast<double>(g_marks[4] - g_marks[3]);
    swap += static_cast<double>(g_marks[6] - g_marks[5]);
    submit += std::chrono::duration<double>(g_times[4] - g_times[2]).count();
    state.SetIterationTime(t);
    times.push_back(t);
    draws += rs.frameStats().drawCalls;
    triangles += static_cast<double>(rs.frameStats().triangles);
    maxDraws = std::max(maxDraws, static_cast<double>(rs.frameStats().drawCalls));
  }
  eng::test_support::CountMallocsOnThisThread(false);
  const double n = static_cast<double>(times.size());
  if (eng::test_support::MallocCountAvailable()) {
    state.counters["pump_mallocs"] = pump / n;
    state.counters["scene_mallocs"] = scene / n;
    state.counters["overlay_mallocs"] = overlay / n;
    state.counters["swap_mallocs"] = swap / n;
  }
  std::sort(times.begin(), times.end());
  state.counters["draws"] = draws / n;
  // The CPU time of handing the scene and the overlay to the GL (its drawing is not waited for).
  state.counters["submit_ms"] = submit / n * 1e3;
  state.counters["max_draws"] = maxDraws;
  state.counters["triangles"] = triangles / n;
  state.counters["median_ms"] = times[times.size() / 2] * 1e3;
  state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] * 1e3;
}
// A fixed stretch of play (10 s of game time from the fourth second), so every run sees the same
// frames.
BENCHMARK(BM_DrawnLevelFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstDrawnFrame(benchmark::State& state) {
  for (auto _ : state) {
    Game g;
    if (!g.ok) {
      state.SkipWithError("no window");
      return;
    }
    state.SetIterationTime(g.Frame());
  }
}
BENCHMARK(BM_FirstDrawnFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace game
