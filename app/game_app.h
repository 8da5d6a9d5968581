// The game as a program: opens the window (unless headless), builds the engine with its input,
// the scripted players and the scenes, and runs one frame per call, so that a desktop loop and a
// browser's frame callback drive it the same way.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/options.h"

namespace eng {
class Engine;
class Window;
}  // namespace eng

namespace app {

class GameApp {
 public:
  GameApp();
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Sets everything up; an exit code when the game cannot start (the reason is printed).
  std::optional<int> Start(const Options& options);
  // Runs one frame; false once the run is over (frame count reached, window closed).
  bool Frame();

 private:
  Options options_;
  // The window (and its GL context) outlives the engine, whose renderer frees GL objects.
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
  int frame_ = 0;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace app
