// A paused engine: frames move no game time, run no fixed step, no component callback and no
// routine or tween stage, but still draw and pump what asks for it; resuming goes on from the
// same moment with no backlog of fixed steps, and systems hear of both changes once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace eng {
namespace {

struct Counter : Component {
  int updates = 0, fixed = 0;
  void Update() { ++updates; }
  void FixedUpdate() { ++fixed; }
};

struct StageLog : EngineSystem {
  std::vector<Stage> stages;
  std::vector<bool> pauses;
  bool whilePaused = false;
  void Run(Stage stage, float) override { stages.push_back(stage); }
  void OnPause(bool paused) override { pauses.push_back(paused); }
  bool runsWhilePaused() const override { return whilePaused; }
};

struct Pump : StageLog {};

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScene(std::make_unique<Scene>("pause"));
    counter = engine.activeScene()->CreateObject("c")->AddComponent<Counter>();
    log = &engine.System<StageLog>();
    pump = &engine.System<Pump>();
    pump->whilePaused = true;
  }
  Engine engine;
  Counter* counter = nullptr;
  StageLog* log = nullptr;
  Pump* pump = nullptr;
};

TEST_F(PauseTest, PausedFramesMoveNothingButStillDraw) {
  engine.Frame(0.05f);
  const double time = engine.clock().time;
  const int frames = engine.clock().frameCount, updates = counter->updates, fixed = counter->fixed;
  log->stages.clear();
  pump->stages.clear();
  engine.SetPaused(true);
  for (int i = 0; i < 100; ++i) engine.Frame(0.3f);
  EXPECT_EQ(engine.clock().time, time);
  EXPECT_EQ(engine.clock().frameCount, frames);
  EXPECT_EQ(counter->updates, updates);
  EXPECT_EQ(counter->fixed, fixed);
  // Only drawing and the end of the frame, and the pump's BeginFrame.
  for (Stage s : log->stages) EXPECT_TRUE(s == Stage::Draw || s == Stage::EndFrame);
  EXPECT_EQ(log->stages.size(), 200u);
  EXPECT_EQ(pump->stages.front(), Stage::BeginFrame);
  EXPECT_EQ(pump->stages.size(), 300u);
}

TEST_F(PauseTest, ResumingRunsNoBacklogOfFixedSteps) {
  engine.Frame(0.03f);  // one fixed step, 0.01 s carried
  const int fixed = counter->fixed;
  engine.SetPaused(true);
  for (int i = 0; i < 50; ++i) engine.Frame(0.3f);
  engine.SetPaused(false);
  engine.Frame(0.01f);  // with the carried 0.01 s: exactly one more step
  EXPECT_EQ(counter->fixed, fixed + 1);
  EXPECT_NEAR(engine.clock().time, 0.04, 1e-9);
}

TEST_F(PauseTest, SystemsHearEachChangeOnce) {
  engine.SetPaused(true);
  engine.SetPaused(true);
  EXPECT_TRUE(engine.paused());
  engine.SetPaused(false);
  engine.SetPaused(false);
  EXPECT_EQ(log->pauses, (std::vector<bool>{true, false}));
}

// A hold (the game waiting for its save) is a run of still frames; a scene load asked for in the
// frame the hold began waits for it, and the frame that ends the hold loads it and moves no time,
// so game frames go on as if there had been no wait.
TEST(HoldTest, HeldFramesMoveNothingAndTheSceneLoadWaitsForTheHold) {
  Engine engine;
  int builds = 0;
  engine.RegisterScene("s", [&](Scene& s) {
    ++builds;
    s.CreateObject("c")->AddComponent<Counter>();
  });
  engine.LoadScene("s");
  engine.Frame(0.05f);
  Counter* counter = engine.activeScene()->FindObjectOfType<Counter>();
  ASSERT_NE(counter, nullptr);
  bool ready = false;
  int asked = 0;
  engine.HoldUntil([&] {
    ++asked;
    return ready;
  });
  engine.ReloadActiveScene();
  engine.Frame(0.05f);  // this frame's updates run; its load waits
  EXPECT_TRUE(engine.holding());
  EXPECT_EQ(builds, 1);
  const double time = engine.clock().time;
  const int frames = engine.clock().frameCount, updates = counter->updates;
  for (int i = 0; i < 50; ++i) engine.Frame(0.05f);
  EXPECT_EQ(engine.clock().time, time);
  EXPECT_EQ(engine.clock().frameCount, frames);
  EXPECT_EQ(counter->updates, updates);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(asked, 51);
  ready = true;
  engine.Frame(0.05f);
  EXPECT_FALSE(engine.holding());
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(engine.clock().time, time);
  engine.Frame(0.05f);
  EXPECT_GT(engine.clock().time, time);
}

TEST(HoldTest, AHoldReadyAtOnceChangesNothing) {
  Engine engine;
  int builds = 0;
  engine.RegisterScene("s", [&](Scene&) { ++builds; });
  engine.LoadScene("s");
  engine.HoldUntil([] { return true; });
  engine.ReloadActiveScene();
  engine.Frame(0.05f);
  EXPECT_FALSE(engine.holding());
  EXPECT_EQ(builds, 2);
}

}  // namespace
}  // namespace eng
