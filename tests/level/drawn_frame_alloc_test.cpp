// The drawn side of the game's frames allocates nothing once a piece is in place: the window's
// events and size, input, the UI's layout and pointer handling and the scripted players (the
// frame's first stage), then the scene and overlay draw and the buffer swap (its last stages),
// through an autoplayed level with its razor hits in a real window. Only allocations made by our
// code on the main thread while those stages run are counted (the GL driver's own are C
// allocations and not seen; the game's updates and physics between the stages are not counted
// here). A frame that creates objects (a piece or an effect spawning) may allocate for them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/final/auto_waxer.h"
#include "game/level/auto_starter.h"
#include "game/level/player_data.h"
#include "game/level/player_data_file.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "tests/io/temp_dir.h"
#include "tests/render/xvfb.h"
#include "tests/support/alloc_counter.h"

namespace {

// Allocations made by the main thread within the counted stages, summed.
uint64_t g_counted = 0;
uint64_t g_stageStart = 0;
bool g_inStage = false;

// Counting starts first thing in the frame's first stage and in its draw stage...
struct StartCounting : eng::EngineSystem {
  void Run(eng::Stage stage, float) override {
    if (stage != eng::Stage::BeginFrame && stage != eng::Stage::Draw) return;
    g_stageStart = eng::ThreadAllocationCount();
    g_inStage = true;
  }
  int order() const override { return INT_MIN; }
};
// ... and stops last thing in the first stage and in the frame's end stage.
struct StopCounting : eng::EngineSystem {
  void Run(eng::Stage stage, float) override {
    if ((stage != eng::Stage::BeginFrame && stage != eng::Stage::EndFrame) || !g_inStage) return;
    g_counted += eng::ThreadAllocationCount() - g_stageStart;
    g_inStage = false;
  }
  int order() const override { return INT_MAX; }
};

// The identity of the active scene's newest object: it changes when anything is created.
eng::InstanceId Newest(const eng::Engine& engine) {
  const eng::Scene* s = engine.activeScene();
  return s && !s->objects().empty() ? s->objects().back()->GetInstanceID() : 0;
}

TEST(DrawnFrameAllocations, SteadyDrawnFramesOfAnAutoplayedLevelAllocateNothing) {
  std::string why = eng::testing::EnsureDisplay();
  if (!why.empty()) GTEST_SKIP() << "no X display could be made: " << why;
  testutil::TempDir dir;
  // A later level: more pieces, hazards and water buckets than the first.
  testutil::WriteBytes(dir / "player.dat", game::PlayerDataFile::Encode(game::PlayerData(12, 0)));
  eng::Storage::SetDataDir(dir.path());
  eng::Random::Global().Seed(1);
  std::unique_ptr<eng::Window> window;
  {
    eng::LogCapture quiet;
    window = eng::Window::Open({360, 640, "drawn frame allocations", true, false, false});
  }
  if (!window) GTEST_SKIP() << "no GL window on DISPLAY";
  {
    auto engine = std::make_unique<eng::Engine>();
    auto& input = engine->System<eng::InputSystem>();
    window->Attach(*engine);
    engine->System<game::AutoPlayer>().Use(&input.Scripted());
    engine->System<game::AutoStarter>().Use(&input.Scripted());
    engine->System<game::AutoWaxer>().Use(&input.Scripted());
    engine->System<StartCounting>();
    engine->System<StopCounting>();
    game::RegisterScenes(*engine);
    engine->LoadScene(game::kLevelScene);
    auto& render = engine->System<eng::RenderSystem>();

    // Past the white fade-in and the tap to play: the razor runs over the first piece.
    for (int f = 0; f < 240; ++f) engine->Frame(1.f / 60.f);
    std::string allocating;
    int steady = 0;
    for (int f = 240; f < 840; ++f) {
      const eng::InstanceId newest = Newest(*engine);
      const uint64_t before = g_counted;
      engine->Frame(1.f / 60.f);
      const uint64_t n = g_counted - before;
      if (Newest(*engine) != newest) continue;  // something spawned this frame
      ++steady;
      if (n > 0) allocating += " frame " + std::to_string(f) + ": " + std::to_string(n) + ";";
    }
    // The stretch is mostly steady play and it was drawn.
    EXPECT_GT(steady, 300);
    EXPECT_GT(render.framesDrawn(), 800);
    EXPECT_GT(render.frameStats().drawCalls, 0);
    EXPECT_EQ(allocating, "") << "allocations in steady drawn frames";
    engine.reset();  // GL objects go while the context exists
  }
  window.reset();
}

}  // namespace
