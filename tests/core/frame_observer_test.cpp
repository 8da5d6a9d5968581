// The engine's frame observer: told of every frame once it is set and of none after, with the
// frame's number, its scene, the fixed steps it ran and a CPU time for each stage that holds the
// work done there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/frame_observer.h"
#include "platform/core/game_object.h"

namespace eng {
namespace {

struct Watcher : FrameObserver {
  int begins = 0;
  std::vector<FrameTimes> frames;
  std::vector<std::string> scenes;
  void OnFrameBegin() override { ++begins; }
  void OnFrameEnd(const FrameTimes& t) override {
    frames.push_back(t);
    scenes.emplace_back(t.scene);
  }
};

// Burns CPU in its Update, so the Update stage has clearly more than the empty ones.
struct Busy : Component {
  volatile double sink = 0;
  void Update() {
    for (int i = 0; i < 2000000; ++i) sink = sink + 1.0;
  }
};

TEST(FrameObserver, SeesEveryFrameWhileSetWithItsStepsAndStages) {
  Engine engine;
  engine.SetScene(std::make_unique<Scene>("watched"));
  engine.activeScene()->CreateObject("busy")->AddComponent<Busy>();
  engine.Frame(0.02f);  // not watched; one whole step, nothing carried over
  Watcher w;
  engine.SetFrameObserver(&w);
  engine.Frame(0.05f);   // two fixed steps of 0.02 (0.01 carried over)
  engine.Frame(0.01f);   // one more (0.02 reached)
  engine.Frame(0.001f);  // none
  engine.SetFrameObserver(nullptr);
  engine.Frame(1.f / 60.f);  // not watched

  ASSERT_EQ(w.frames.size(), 3u);
  EXPECT_EQ(w.begins, 3);
  EXPECT_EQ(w.frames[0].frame, 2);
  EXPECT_EQ(w.frames[2].frame, 4);
  EXPECT_EQ(w.frames[0].fixedSteps, 2);
  EXPECT_EQ(w.frames[1].fixedSteps, 1);
  EXPECT_EQ(w.frames[2].fixedSteps, 0);
  for (size_t f = 0; f < w.frames.size(); ++f) {
    EXPECT_EQ(w.scenes[f], "watched");
    int64_t total = 0;
    for (int64_t ns : w.frames[f].ns) {
      EXPECT_GE(ns, 0);
      total += ns;
    }
    // The stage that did the work holds most of the frame.
    const int64_t update = w.frames[f].ns[static_cast<size_t>(FrameStage::Update)];
    EXPECT_GT(update, 0);
    EXPECT_GT(update * 2, total) << "frame " << w.frames[f].frame;
  }
}

TEST(FrameObserver, ALoadIsChargedToItsOwnStageAndTheNewSceneIsNamed) {
  Engine engine;
  engine.RegisterScene("first", [](Scene&) {});
  engine.RegisterScene("second", [](Scene& s) {
    // A heavy build: its time belongs to the load.
    for (int i = 0; i < 3000; ++i) s.CreateObject("o");
  });
  engine.LoadScene("first");
  Watcher w;
  engine.SetFrameObserver(&w);
  engine.RequestLoadScene("second");
  engine.Frame(1.f / 60.f);
  ASSERT_EQ(w.frames.size(), 1u);
  EXPECT_EQ(w.scenes[0], "second");
  const auto& ns = w.frames[0].ns;
  EXPECT_GT(ns[static_cast<size_t>(FrameStage::Load)], ns[static_cast<size_t>(FrameStage::Update)]);
}

}  // namespace
}  // namespace eng
