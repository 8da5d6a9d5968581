// The game as a program: opens the window (unless headless), builds the engine with its input,
// audio, the scripted players and the scenes, and runs one frame per call, so that a desktop loop
// and a browser's frame callback drive it the same way.
//
// Pausing (the window loses the focus or is minimised, the page is hidden, SetPaused) stops game
// time: paused frames only pump events and redraw, count for nothing and leave no backlog. The
// seed is drawn from the system unless given, and logged. Frames the engine holds (waiting for a
// save to reach the disk) count for nothing either. A recording (--record) or a replay
// (--replay) of the input goes through the real input path. The app owns the player's progress
// (loaded by the first level scene, saved by the game as it changes) and hands it to the scenes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "game/level/player_progress.h"
#include "game/tuning/tuning_watch.h"

namespace eng {
class AnalyticsCapture;
class Engine;
class ReplayInput;
class Window;
}  // namespace eng

namespace app {

class FrameStats;

class GameApp {
 public:
  GameApp();
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Sets everything up; an exit code when the game cannot start (the reason is printed).
  std::optional<int> Start(const Options& options);
  // Runs one frame; false once the run is over (frame count reached, window closed, replay done).
  bool Frame();
  // Ends the run: closes the outputs the flags asked for (--frame-stats, --record, --audio-out)
  // and returns the exit code, 1 with the reason on standard error when one of them or the
  // --screenshot could not be written in full, else 0.
  int Finish();
  // Pauses or resumes from outside (a browser page hidden or shown); the window's own focus and
  // minimising pause it too.
  void SetPaused(bool paused) { pausedFromOutside_ = paused; }
  bool paused() const;
  uint64_t seed() const { return seed_; }
  // The engine, once started (tests look at the scene between frames).
  eng::Engine* engine() const { return engine_.get(); }
  // The player's progress the scenes play (loaded with the first level scene).
  const game::PlayerProgress& progress() const { return progress_; }
  // Forgets the time since the last frame, so that the next measured frame time starts from now
  // (a page whose frames stopped while it was hidden resumes without a jump).
  void RestartClock();

 private:
  Options options_;
  // Before the engine, so that it outlives every scene and store that uses it.
  game::PlayerProgress progress_;
  // The window (and its GL context) outlives the engine, whose renderer frees GL objects.
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<eng::ReplayInput> replay_;
  std::unique_ptr<FrameStats> frameStats_;
  std::unique_ptr<eng::AnalyticsCapture> levelStarts_;  // with --until-level
  std::string untilLevel_;
  game::TuningWatch tuning_;
  int frame_ = 0;
  uint64_t seed_ = 0;
  bool pausedFromOutside_ = false;
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::time_point pauseUntil_;
};

// A seed from the system (random_device mixed with the clock), different on every launch.
uint64_t SystemSeed();

}  // namespace app
