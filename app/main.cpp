// The game's executable: a portrait window by default, or --headless with no window at all.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "game/scenes/registry.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"

int main(int argc, char** argv) {
  CLI::App cli{"Shave Run: shave the legs, dodge the hazards, peel the wax."};
  bool headless = false;
  int frames = -1;
  std::string dataDir;
  uint64_t seed = 0;
  bool seeded = false;
  std::string sceneName = game::kLevelScene;
  cli.add_flag("--headless", headless, "Run without a window or drawing");
  cli.add_option("--frames", frames, "Run this many frames, then exit")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--data-dir", dataDir,
                 "Directory for the progress file, settings and screenshots");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed for every random draw");
  cli.add_option("--scene", sceneName, "Scene to start in");
  CLI11_PARSE(cli, argc, argv);
  seeded = seedOpt->count() > 0;

  if (seeded) eng::Random::Global().Seed(seed);
  if (!dataDir.empty()) eng::Storage::SetDataDir(dataDir);
  eng::Engine engine;
  // Input is latched first thing in every frame; headless runs read a scripted backend that
  // nothing presses unless a script (the autoplay) drives it. A window sets its own backend.
  auto& input = engine.System<eng::InputSystem>();
  if (headless) input.Scripted();
  game::RegisterScenes(engine);
  if (!engine.HasScene(sceneName)) {
    std::fprintf(stderr, "unknown scene '%s'\n", sceneName.c_str());
    return 2;
  }
  engine.LoadScene(sceneName);
  const float dt = 1.f / 60.f;
  for (int i = 0; frames < 0 || i < frames; ++i) engine.Frame(dt);
  (void)headless;
  return 0;
}
