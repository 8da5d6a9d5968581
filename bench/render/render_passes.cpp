// What each part of a drawn frame costs at phone screen sizes: a seeded day-12 autoplay of the
// level scene (as `shaverun --autoplay` plays it) at 540x960, 720x1600 and 1170x2532 under Xvfb.
// After a stretch of undrawn play it draws a fixed run of frames and prints, per drawing phase
// (opaque, cream: the render passes, blended, clear + UI overlay; and apart the background, the
// sky drawn after the opaque meshes): the process CPU time with a
// glFinish at every phase boundary (so the driver's work lands in its phase; only here), the
// fragment-shader invocations per screen pixel (GL_ARB_pipeline_statistics_query where the
// driver has it), the share of the cream's invocations that end visible (samples passed over
// invocations, for the whole cream phase; and the share of the march's rays that find foam), the
// opaque meshes' and the sky's fragments that pass the depth test (what a GPU that tests depth
// before shading shades; software GL counts invocations before its test), and the cream shader's
// operations per frame from the cream pass's counting mode (a few frames more, after the timed
// ones: counting marches twice).
//
//   bench_render_passes [--frames N] [--skip N] [--size WxH]...
//
// Software GL runs one thread unless LP_NUM_THREADS says otherwise. Needs X: a private Xvfb is
// started when there is none.
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/render/day_data_dir.h"
#include "game/final/auto_waxer.h"
#include "game/level/auto_starter.h"
#include "game/level/player_data.h"
#include "game/level/player_data_file.h"
#include "game/presentation/cream_pass.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/gl_api.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "tests/render/xvfb.h"

namespace game {
namespace {

constexpr float kFrameTime = 1.f / 60.f;
constexpr int kPhases = static_cast<int>(eng::DrawPhase::Count);
constexpr GLenum kFragmentInvocations = 0x82F4;  // GL_FRAGMENT_SHADER_INVOCATIONS_ARB
constexpr GLenum kSamplesPassed = 0x8914;        // GL_SAMPLES_PASSED

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The cream march's work over `frames` more drawn frames, from the cream pass's counting mode
// (which marches a second time: so it runs after the timed frames, not during them); none where
// the context cannot count.
std::optional<CreamPass::Counts> CountCream(eng::Engine& engine, int frames) {
  CreamPass* pass = engine.System<eng::RenderSystem>().FindPass<CreamPass>();
  if (!pass) return std::nullopt;
  pass->ResetCounts();
  pass->SetCounting(true);
  for (int i = 0; i < frames; ++i) engine.Frame(kFrameTime);
  pass->SetCounting(false);
  const CreamPass::Counts c = pass->counts();
  if (c.frames == 0) return std::nullopt;
  return c;
}

// Splits every drawn frame at its phase boundaries: waits for the GL there, reads the process
// CPU clock, and keeps a fragment-invocation query (and for the passes a samples-passed query)
// open over each phase.
struct Splitter final : eng::DrawPhaseHook {
  // The phases whose samples that pass the depth test are counted too.
  static bool Sampled(int phase) {
    return phase == static_cast<int>(eng::DrawPhase::Opaque) ||
           phase == static_cast<int>(eng::DrawPhase::Background) ||
           phase == static_cast<int>(eng::DrawPhase::Passes);
  }
  bool statistics = false;
  bool counting = false;  // adding up the frames' figures
  int phase = -1;         // the phase running, or -1 between frames
  double started = 0;
  GLuint invocations = 0, samples = 0;
  double cpuMs[kPhases] = {}, fragments[kPhases] = {}, passed[kPhases] = {};

  void Init() {
    statistics = eng::gl::HasExtension("GL_ARB_pipeline_statistics_query");
    glGenQueries(1, &invocations);
    glGenQueries(1, &samples);
  }
  void OnPhase(eng::DrawPhase next) override {
    if (next == eng::DrawPhase::Count && phase < 0) return;
    glFinish();
    const double now = ProcessCpuMs();
    if (phase >= 0) {
      if (counting) cpuMs[phase] += now - started;
      if (statistics) {
        glEndQuery(kFragmentInvocations);
        GLuint n = 0;
        glGetQueryObjectuiv(invocations, GL_QUERY_RESULT, &n);
        if (counting) fragments[phase] += n;
      }
      if (Sampled(phase)) {
        glEndQuery(kSamplesPassed);
        GLuint n = 0;
        glGetQueryObjectuiv(samples, GL_QUERY_RESULT, &n);
        if (counting) passed[phase] += n;
      }
    }
    phase = next == eng::DrawPhase::Count ? -1 : static_cast<int>(next);
    if (phase < 0) return;
    if (statistics) glBeginQuery(kFragmentInvocations, invocations);
    if (Sampled(phase)) glBeginQuery(kSamplesPassed, samples);
    started = ProcessCpuMs();
  }
};

bool RunSize(int width, int height, int skip, int frames) {
  bench::DayDataDir data{12};
  eng::Random::Global().Seed(7);
  eng::Storage::SetDataDir(data.path);
  auto window = eng::Window::Open({width, height, "bench", true, false, false});
  if (!window) return false;
  auto engine = std::make_unique<eng::Engine>();
  auto& input = engine->System<eng::InputSystem>();
  window->Attach(*engine);
  engine->System<AutoPlayer>().Use(&input.Scripted());
  engine->System<AutoStarter>().Use(&input.Scripted());
  engine->System<AutoWaxer>().Use(&input.Scripted());
  RegisterScenes(*engine);
  auto& rs = engine->System<eng::RenderSystem>();
  Splitter split;
  split.Init();
  rs.SetPhaseHook(&split);
  engine->LoadScene(kLevelScene);
  // Into the course undrawn (drawing does not change the play), then a few drawn frames so that
  // every cache is warm.
  rs.SetContextReady(false);
  for (int i = 0; i < skip; ++i) engine->Frame(kFrameTime);
  rs.SetContextReady(true);
  for (int i = 0; i < 5; ++i) engine->Frame(kFrameTime);
  split.counting = true;
  const double start = ProcessCpuMs();
  for (int i = 0; i < frames; ++i) engine->Frame(kFrameTime);
  const double whole = (ProcessCpuMs() - start) / frames;
  split.counting = false;
  rs.SetPhaseHook(nullptr);
  const std::optional<CreamPass::Counts> march = CountCream(*engine, std::min(frames, 10));

  const double n = frames, pixels = static_cast<double>(width) * height;
  auto at = [&](eng::DrawPhase p) { return static_cast<int>(p); };
  const int opaque = at(eng::DrawPhase::Opaque), cream = at(eng::DrawPhase::Passes),
            blended = at(eng::DrawPhase::Blended), clear = at(eng::DrawPhase::Clear),
            background = at(eng::DrawPhase::Background), overlay = at(eng::DrawPhase::Overlay);
  auto perPixel = [&](double f) -> std::string {
    if (!split.statistics) return "n/a";
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", f / n / pixels);
    return b;
  };
  std::printf(
      "%4dx%-4d | cpu ms: opaque %6.1f  cream %6.1f  blended %5.1f  clear+ui %5.1f"
      "  (background %5.1f)  frame %6.1f\n",
      width, height, split.cpuMs[opaque] / n, split.cpuMs[cream] / n, split.cpuMs[blended] / n,
      (split.cpuMs[clear] + split.cpuMs[overlay]) / n, split.cpuMs[background] / n, whole);
  std::string share = "n/a", ops = "n/a", marchShare = "n/a";
  if (split.statistics && split.fragments[cream] > 0) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f%%", 100.0 * split.passed[cream] / split.fragments[cream]);
    share = b;
  }
  if (march) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3g", march->Operations() / static_cast<double>(march->frames));
    ops = b;
    std::snprintf(b, sizeof b, "%.0f%%", 100.0 * march->visibleShare());
    marchShare = b;
  }
  std::printf(
      "          | fragments per pixel: opaque %s  cream %s  blended %s  clear+ui %s"
      "  (background %s)\n",
      perPixel(split.fragments[opaque]).c_str(), perPixel(split.fragments[cream]).c_str(),
      perPixel(split.fragments[blended]).c_str(),
      perPixel(split.fragments[clear] + split.fragments[overlay]).c_str(),
      perPixel(split.fragments[background]).c_str());
  // What a GPU that tests depth before shading shades of the opaque meshes and the sky: the
  // fragments that pass the test (software GL counts its invocations before it).
  std::printf("          | passing the depth test per pixel: opaque %.2f  background %.2f\n",
              split.passed[opaque] / n / pixels, split.passed[background] / n / pixels);
  std::printf(
      "          | cream: %s of its fragments end visible, %s of its march rays find foam;"
      " %s operations a frame\n",
      share.c_str(), marchShare.c_str(), ops.c_str());
  std::fflush(stdout);
  engine.reset();
  return true;
}

int Main(int argc, char** argv) {
  int skip = 240, frames = 60;
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    int w = 0, h = 0;
    if (a == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--skip" && i + 1 < argc) {
      skip = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 &&
               w > 0 && h > 0) {
      sizes.emplace_back(w, h);
    } else if (a.rfind("--benchmark", 0) == 0) {
      // scripts/bench hands every benchmark the same arguments: Google Benchmark's are not ours.
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--skip N] [--size WxH]...\n", argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {{540, 960}, {720, 1600}, {1170, 2532}};
  setenv("LP_NUM_THREADS", "1", 0);
  const std::string why = eng::testing::EnsureDisplay("1280x2600x24");  // room for the tallest
  if (!why.empty()) {
    std::fprintf(stderr, "no display: %s\n", why.c_str());
    return 1;
  }
  std::printf("day-12 autoplay, seed 7, %d frames after %d undrawn; LP_NUM_THREADS=%s\n", frames,
              skip, getenv("LP_NUM_THREADS"));
  for (auto [w, h] : sizes)
    if (!RunSize(w, h, skip, frames)) {
      std::fprintf(stderr, "cannot open a %dx%d window\n", w, h);
      return 1;
    }
  return 0;
}

}  // namespace
}  // namespace game

int main(int argc, char** argv) { return game::Main(argc, argv); }
