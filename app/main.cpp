// The game's executable: a portrait window by default, or --headless with no window at all.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "game/final/auto_waxer.h"
#include "game/level/auto_starter.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"

int main(int argc, char** argv) {
  CLI::App cli{"Shave Run: shave the legs, dodge the hazards, peel the wax."};
  bool headless = false;
  int frames = -1;
  std::string dataDir;
  uint64_t seed = 0;
  bool seeded = false;
  std::string sceneName = game::kLevelScene;
  std::string screenshot;
  bool autoplay = false;
  auto* headlessOpt = cli.add_flag("--headless", headless, "Run without a window or drawing");
  auto* framesOpt = cli.add_option("--frames", frames, "Run this many frames, then exit")
                        ->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", screenshot, "Write the last frame as a PNG file, then exit")
      ->needs(framesOpt)
      ->excludes(headlessOpt);
  cli.add_option("--data-dir", dataDir,
                 "Directory for the progress file, settings and screenshots");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed for every random draw");
  cli.add_option("--scene", sceneName, "Scene to start in");
  cli.add_flag("--autoplay", autoplay,
               "A scripted player holds and lifts the pointer (the window's mouse is ignored)");
  CLI11_PARSE(cli, argc, argv);
  seeded = seedOpt->count() > 0;

  if (!screenshot.empty() && frames < 1) {
    std::fprintf(stderr, "--screenshot needs at least one frame\n");
    return 2;
  }
  if (seeded) eng::Random::Global().Seed(seed);
  if (!dataDir.empty()) eng::Storage::SetDataDir(dataDir);
  // The window (and its GL context) outlives the engine, whose renderer frees GL objects.
  std::unique_ptr<eng::Window> window;
  if (!headless) {
    window = eng::Window::Open();
    if (!window) return 1;  // the reason is logged
  }
  eng::Engine engine;
  // Input is latched first thing in every frame; headless runs read a scripted backend that
  // nothing presses unless a script (the autoplay) drives it. A window sets its own backend.
  auto& input = engine.System<eng::InputSystem>();
  if (headless) input.Scripted();
  if (window) window->Attach(engine);
  if (autoplay) {
    // The scripted player presses through the same input path a finger takes.
    engine.System<game::AutoPlayer>().Use(&input.Scripted());
    engine.System<game::AutoStarter>().Use(&input.Scripted());  // taps the start screen
    engine.System<game::AutoWaxer>().Use(&input.Scripted());    // spreads the wax and peels
  }
  game::RegisterScenes(engine);
  if (!engine.HasScene(sceneName)) {
    std::fprintf(stderr, "unknown scene '%s'\n", sceneName.c_str());
    return 2;
  }
  engine.LoadScene(sceneName);
  // A fixed frame time when the frame count is given (repeatable runs and captures), else the
  // measured one.
  const float fixedDt = 1.f / 60.f;
  auto last = std::chrono::steady_clock::now();
  for (int i = 0; frames < 0 || i < frames; ++i) {
    if (window && window->shouldClose()) break;
    if (!screenshot.empty() && i == frames - 1) eng::ScreenCapture::CaptureToFile(screenshot);
    float dt = fixedDt;
    if (window && frames < 0) {
      auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    engine.Frame(dt);
  }
  return 0;
}
