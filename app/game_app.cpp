#include "app/game_app.h"

#include <cstdio>

#include "game/final/auto_waxer.h"
#include "game/level/auto_starter.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"

namespace app {

GameApp::GameApp() = default;

GameApp::~GameApp() {
  engine_.reset();  // before the window: the renderer frees GL objects
  window_.reset();
}

std::optional<int> GameApp::Start(const Options& options) {
  options_ = options;
  if (options_.seed) eng::Random::Global().Seed(*options_.seed);
  if (!options_.dataDir.empty()) eng::Storage::SetDataDir(options_.dataDir);
  if (!options_.headless) {
    window_ = eng::Window::Open();
    if (!window_) return 1;  // the reason is logged
  }
  engine_ = std::make_unique<eng::Engine>();
  // Input is latched first thing in every frame; headless runs read a scripted backend that
  // nothing presses unless a script (the autoplay) drives it. A window sets its own backend.
  auto& input = engine_->System<eng::InputSystem>();
  if (options_.headless) input.Scripted();
  if (window_) window_->Attach(*engine_);
  if (options_.autoplay) {
    // The scripted player presses through the same input path a finger takes.
    engine_->System<game::AutoPlayer>().Use(&input.Scripted());
    engine_->System<game::AutoStarter>().Use(&input.Scripted());  // taps the start screen
    engine_->System<game::AutoWaxer>().Use(&input.Scripted());    // spreads the wax and peels
  }
  game::RegisterScenes(*engine_);
  if (!engine_->HasScene(options_.sceneName)) {
    std::fprintf(stderr, "unknown scene '%s'\n", options_.sceneName.c_str());
    return 2;
  }
  engine_->LoadScene(options_.sceneName);
  last_ = std::chrono::steady_clock::now();
  return std::nullopt;
}

bool GameApp::Frame() {
  const int frames = options_.frames;
  if (frames >= 0 && frame_ >= frames) return false;
  if (window_ && window_->shouldClose()) return false;
  if (!options_.screenshot.empty() && frame_ == frames - 1)
    eng::ScreenCapture::CaptureToFile(options_.screenshot);
  // A fixed frame time when the frame count is given (repeatable runs and captures), else the
  // measured one.
  float dt = 1.f / 60.f;
  if (window_ && frames < 0) {
    auto now = std::chrono::steady_clock::now();
    dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
  }
  engine_->Frame(dt);
  ++frame_;
  return true;
}

}  // namespace app
