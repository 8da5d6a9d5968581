#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "game/scenes/registry.h"

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  CLI::App cli{"Shave Run: shave the legs, dodge the hazards, peel the wax."};
  out.sceneName = game::kLevelScene;
  uint64_t seed = 0;
  auto* headlessOpt = cli.add_flag("--headless", out.headless, "Run without a window or drawing");
  auto* framesOpt = cli.add_option("--frames", out.frames, "Run this many frames, then exit")
                        ->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", out.screenshot, "Write the last frame as a PNG file, then exit")
      ->needs(framesOpt)
      ->excludes(headlessOpt);
  cli.add_option("--data-dir", out.dataDir,
                 "Directory for the progress file, settings and screenshots");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed for every random draw");
  cli.add_option("--scene", out.sceneName, "Scene to start in");
  cli.add_flag("--autoplay", out.autoplay,
               "A scripted player holds and lifts the pointer (the window's mouse is ignored)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (seedOpt->count() > 0) out.seed = seed;
  if (!out.screenshot.empty() && out.frames < 1) {
    std::fprintf(stderr, "--screenshot needs at least one frame\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
