#include "app/game_app.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "app/frame_stats.h"
#include "game/final/auto_waxer.h"
#include "game/level/auto_starter.h"
#include "game/level/collection_store.h"
#include "game/level/save_data.h"
#include "game/presentation/sound_board.h"
#include "game/scenes/lighting.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "game/tuning/tuning.h"
#include "game/tuning/tuning_files.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/io/analytics.h"
#include "platform/io/file_writer.h"
#include "platform/io/input_recording.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"

namespace app {

uint64_t SystemSeed() {
  std::random_device device;
  const uint64_t drawn = (static_cast<uint64_t>(device()) << 32) ^ device();
  const auto clock =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  // splitmix64 of the two, so that a weak random_device still differs launch to launch.
  uint64_t z = drawn ^ (clock * 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

GameApp::GameApp() = default;

GameApp::~GameApp() {
  if (engine_) engine_->SetFrameObserver(nullptr);
  frameStats_.reset();  // prints its summary
  engine_.reset();      // before the window: the renderer frees GL objects
  window_.reset();
  eng::FileWriter::Shared().Flush();  // a save of the last frame reaches the disk
  if (&game::SaveData::Progress() == &progress_) game::SaveData::Use(nullptr);
}

bool GameApp::paused() const {
  return pausedFromOutside_ || (window_ && window_->suspended()) ||
         std::chrono::steady_clock::now() < pauseUntil_;
}

std::optional<int> GameApp::Start(const Options& options) {
  options_ = options;
  eng::Storage::SetAppName("ShaveRun");
  // The purchase kill tests stop the game between the writes of a purchase.
  if (const char* step = std::getenv("SHAVERUN_KILL_AFTER_PURCHASE_STEP"))
    game::CollectionStore::KillAfterStep(std::atoi(step));
  if (!options_.replay.empty()) {
    replay_ = std::make_unique<eng::ReplayInput>();
    std::string error;
    if (!replay_->Load(options_.replay, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    // The recording decides the seed and the screen it was played on.
    if (options_.seed && *options_.seed != replay_->seed())
      eng::Log::Warning("--seed is overridden by the replay's seed");
    options_.seed = replay_->seed();
    if (!options_.windowSizeGiven) {
      options_.windowWidth = replay_->screenWidth();
      options_.windowHeight = replay_->screenHeight();
    } else if (options_.windowWidth != replay_->screenWidth() ||
               options_.windowHeight != replay_->screenHeight()) {
      eng::Log::Warning("--window differs from the recorded screen: the pointer lands elsewhere");
    }
    if (options_.frames < 0) options_.frames = replay_->frames();
    for (const std::string& w : replay_->warnings()) eng::Log::Warning(w);
    if (const auto& p = replay_->progress())
      game::SaveData::ReplayFrom(game::PlayerData(p->day, p->coins));
  }
  if (!options_.writeTuning.empty()) {
    std::string error;
    if (!game::TuningFiles::WriteAll(options_.writeTuning, game::DefaultTuning(), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    std::printf("wrote the built-in tuning into %s\n", options_.writeTuning.c_str());
    return 0;
  }
  // Before any scene is built: the builders read the tuning. A refused folder is logged and the
  // built-in values apply; the game still starts.
  if (!options_.tuningDir.empty()) tuning_.Start(options_.tuningDir);
  seed_ = options_.seed ? *options_.seed : SystemSeed();
  eng::Log::Info("seed " + std::to_string(seed_));
  eng::Random::Global().Seed(seed_);
  if (!options_.dataDir.empty()) eng::Storage::SetDataDir(options_.dataDir);
  // Outputs the user named are checked before anything runs: a FIFO would hang the start, and a
  // device or a missing folder would lose the output only at the end.
  for (const auto& [flag, path] :
       {std::pair<const char*, const std::string&>{"--screenshot", options_.screenshot},
        {"--audio-out", options_.audioOut},
        {"--record", options_.record},
        {"--frame-stats", options_.frameStats}}) {
    std::string error;
    if (!path.empty() && !eng::Storage::CheckOutputPath(path, error)) {
      std::fprintf(stderr, "%s: %s\n", flag, error.c_str());
      return 2;
    }
  }
  eng::Screen::SetSize(options_.windowWidth, options_.windowHeight);
  if (!options_.headless) {
    eng::WindowOptions wo;
    wo.width = options_.windowWidth;
    wo.height = options_.windowHeight;
    window_ = eng::Window::Open(wo);
    if (!window_) return 1;  // the reason is logged
  }
  engine_ = std::make_unique<eng::Engine>();

  // Sound: the device in a window, a WAV capture when asked, else silence (headless).
  auto& audio = engine_->System<eng::AudioSystem>();
  eng::AudioOptions ao;
  ao.device = !options_.headless;
  ao.captureFile = options_.audioOut;
  if (!audio.Open(ao) && !options_.audioOut.empty()) {
    std::fprintf(stderr, "--audio-out: the mix cannot be written to %s (see the log)\n",
                 options_.audioOut.c_str());
    return 2;
  }
  engine_->System<game::SoundBoard>().Load(audio);

  // Input is latched first thing in every frame; headless runs read a scripted backend that
  // nothing presses unless a script (the autoplay) drives it. A window sets its own backend.
  auto& input = engine_->System<eng::InputSystem>();
  if (options_.headless) input.Scripted();
  if (window_) {
    window_->Attach(*engine_);
    // Pictures that must come out the same every run (captures, replays) keep the scene's size.
    auto& render = engine_->System<eng::RenderSystem>();
    render.SetScenePixelBudget(options_.scenePixels);
    render.SetDynamicResolution(!options_.fixedResolution && options_.screenshot.empty() &&
                                !replay_);
  }
  if (replay_) {
    input.SetBackend(replay_.get());  // after the window, which would take the input back
  } else if (options_.autoplay) {
    // The scripted player presses through the same input path a finger takes.
    engine_->System<game::AutoPlayer>().Use(&input.Scripted());
    engine_->System<game::AutoStarter>().Use(&input.Scripted());  // taps the start screen
    engine_->System<game::AutoWaxer>().Use(&input.Scripted());    // spreads the wax and peels
  }
  game::SaveData::Use(&progress_);
  game::RegisterScenes(*engine_, progress_);
  if (!engine_->HasScene(options_.sceneName)) {
    std::fprintf(stderr, "unknown scene '%s'\n", options_.sceneName.c_str());
    return 2;
  }
  if (!options_.frameStats.empty()) {
    frameStats_ = FrameStats::Open(options_.frameStats);
    if (!frameStats_) return 2;  // the reason is printed
    engine_->SetFrameObserver(frameStats_.get());
    if (window_) frameStats_->WatchGpu(&engine_->System<eng::RenderSystem>());
  }
  // Level starts are watched through the analytics events, which still reach the file.
  if (options_.untilLevel >= 0) {
    untilLevel_ = std::to_string(options_.untilLevel);
    levelStarts_ = std::make_unique<eng::AnalyticsCapture>(false);
  }
  engine_->LoadScene(options_.sceneName);
  // Opened once the scene has loaded the progress the recording starts from; its first frame
  // is still to come.
  if (!options_.record.empty() &&
      !engine_->System<eng::InputRecorder>().Open(
          options_.record, seed_, eng::Screen::width(), eng::Screen::height(),
          eng::RecordedProgress{game::SaveData::data().currentDay, game::SaveData::data().coins}))
    return 2;  // the reason is logged
  // The scene has loaded the progress: a level already behind it would never start again.
  if (options_.untilLevel >= 0 && options_.sceneName == game::kLevelScene &&
      game::SaveData::data().currentDay > options_.untilLevel) {
    std::fprintf(stderr,
                 "--until-level %d: the progress in %s is already at level %d, past it; "
                 "nothing to play\n",
                 options_.untilLevel, game::SaveData::savePath().c_str(),
                 game::SaveData::data().currentDay);
    return 2;
  }
  last_ = std::chrono::steady_clock::now();
  return std::nullopt;
}

bool GameApp::Frame() {
  const int frames = options_.frames;
  if (frames >= 0 && frame_ >= frames) return false;
  if (levelStarts_) {
    for (const eng::AnalyticsEvent& e : levelStarts_->events())
      if (e.name == "level-started" && e.level == untilLevel_) return false;
    levelStarts_->Clear();
  }
  if (window_ && window_->shouldClose()) return false;
  if (options_.pauseAt >= 0 && frame_ == options_.pauseAt) {
    options_.pauseAt = -1;
    pauseUntil_ = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(options_.pauseSeconds));
  }
  if (engine_->holding() && !paused()) {
    // The game waits for its save to reach the disk: like a paused frame, this one counts for
    // nothing, reads no input and takes no replay frame, so a run is the same on any disk.
    engine_->Frame(0.f);
    last_ = std::chrono::steady_clock::now();
    if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  const bool pause = paused();
  // A finger on the window is let go when the game pauses (a lost focus has done so already).
  if (pause && !engine_->paused() && window_) {
    auto* input = engine_->FindSystem<eng::InputSystem>();
    if (input && input->backend() == window_.get()) window_->ReleaseHeld();
  }
  engine_->SetPaused(pause);
  if (pause) {
    // Events and the picture only; the frame counts for nothing and the clock restarts on resume.
    engine_->Frame(0.f);
    last_ = std::chrono::steady_clock::now();
    if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  }
  if (!options_.screenshot.empty() && frame_ == frames - 1)
    eng::ScreenCapture::CaptureToFile(options_.screenshot);
  // The replay's frame times, a fixed frame time when the frame count is given (repeatable runs
  // and captures), else the measured one.
  float dt = 1.f / 60.f;
  if (replay_) {
    dt = replay_->NextDeltaTime();
  } else if (window_ && frames < 0) {
    auto now = std::chrono::steady_clock::now();
    dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
  }
  engine_->Frame(dt);
  ++frame_;
  // The developer key reloads at once; otherwise the files are watched. Values read while playing
  // change from the next frame, the light at once, the rest with the next scene build.
  const auto* input = engine_->FindSystem<eng::InputSystem>();
  const bool reloadKey =
      input && input->events().pressed(eng::InputEvents::KeyChannel(eng::Key::F5));
  const int loads = tuning_.loads();
  if (reloadKey)
    tuning_.Reload();
  else
    tuning_.Poll(dt);
  if (tuning_.loads() != loads) game::ApplyLighting();
  return true;
}

int GameApp::Finish() {
  bool ok = true;
  if (frameStats_) {
    if (engine_) engine_->SetFrameObserver(nullptr);
    ok = frameStats_->Close() && ok;
  }
  if (engine_) {
    if (auto* recorder = engine_->FindSystem<eng::InputRecorder>();
        recorder && recorder->recording() && !recorder->Close()) {
      std::fprintf(stderr, "--record: %s was not written in full (see the log)\n",
                   options_.record.c_str());
      ok = false;
    }
    if (auto* audio = engine_->FindSystem<eng::AudioSystem>();
        audio && !options_.audioOut.empty()) {
      audio->Close();
      if (audio->captureFailed()) {
        std::fprintf(stderr, "--audio-out: %s was not written in full (see the log)\n",
                     options_.audioOut.c_str());
        ok = false;
      }
    }
  }
  if (!options_.screenshot.empty() && eng::ScreenCapture::failures() > 0) {
    std::fprintf(stderr, "--screenshot: %s was not written (see the log)\n",
                 options_.screenshot.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}

void GameApp::RestartClock() { last_ = std::chrono::steady_clock::now(); }

}  // namespace app
