// The scene's size under a pixel budget, and the dynamic-resolution controller as plain logic:
// it steps down on slow frames, at most to half of the budget's scale, steps back up after a
// long stretch of fast ones, holds in the band between, and backs off from a scale it could not
// hold.
#include "platform/render/scene_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eng {
namespace {

struct SizeCase {
  int w, h;
  int64_t budget;
  float factor;
  int expectW, expectH;
};

TEST(SceneSize, KeepsTheWindowsAspectWithinTheBudget) {
  const SizeCase cases[] = {
      {540, 960, kDefaultScenePixels, 1.f, 540, 960},     // under the budget: the window's size
      {1170, 2532, kDefaultScenePixels, 1.f, 744, 1611},  // about 0.64
      {1080, 1920, kDefaultScenePixels, 1.f, 821, 1460},
      {1170, 2532, 0, 1.f, 1170, 2532},  // no budget
      {1170, 2532, -5, 1.f, 1170, 2532},
      {540, 960, kDefaultScenePixels, 0.5f, 270, 480},  // the dynamic factor, per side
      {1170, 2532, kDefaultScenePixels, 0.5f, 372, 805},
      {3, 2, 1, 1.f, 1, 1},                  // never under a pixel a side
      {100, 100, 100 * 100, 1.f, 100, 100},  // exactly the budget
  };
  for (const SizeCase& c : cases) {
    const SceneSize s = SceneSizeFor(c.w, c.h, c.budget, c.factor);
    EXPECT_EQ(s.width, c.expectW) << c.w << "x" << c.h << " budget " << c.budget;
    EXPECT_EQ(s.height, c.expectH) << c.w << "x" << c.h << " budget " << c.budget;
    if (c.budget > 0 && c.factor == 1.f) {
      EXPECT_LE(static_cast<int64_t>(s.width) * s.height, std::max<int64_t>(c.budget, 1));
    }
  }
  EXPECT_NEAR(SceneSizeFor(1170, 2532, kDefaultScenePixels).scale, 0.636f, 0.002f);
  EXPECT_EQ(SceneSizeFor(0, 960, kDefaultScenePixels).width, 0);  // no window yet
}

using Ctl = SceneScaleController;

// Feeds n frames of ms each; the number of changes they caused.
int Feed(Ctl& c, int n, float ms) {
  int changes = 0;
  for (int i = 0; i < n; ++i) changes += c.AddFrame(ms) ? 1 : 0;
  return changes;
}

TEST(SceneScaleController, StepsDownOnSlowFramesToHalfTheScaleAndNoFurther) {
  Ctl c;
  EXPECT_FLOAT_EQ(c.factor(), 1.f);
  // A window of slow frames is one step down; the next window judges afresh.
  EXPECT_EQ(Feed(c, Ctl::kWindow - 1, 40.f), 0);
  EXPECT_TRUE(c.AddFrame(40.f));
  EXPECT_NEAR(c.factor(), 0.9f, 1e-6f);
  EXPECT_EQ(Feed(c, Ctl::kWindow * 20, 40.f), Ctl::kLevels - 2);
  EXPECT_NEAR(c.factor(), Ctl::kMinFactor, 1e-6f);
}

TEST(SceneScaleController, SingleSpikesAndTheBandBetweenTheMarksChangeNothing) {
  Ctl c;
  // One slow frame in three is a hitch, not a slow machine: the median stays fast.
  for (int i = 0; i < 600; ++i) EXPECT_FALSE(c.AddFrame(i % 3 == 0 ? 80.f : 16.6f));
  c.Reset();
  Feed(c, Ctl::kWindow, 30.f);  // one window: one step, and the next window starts empty
  ASSERT_EQ(c.level(), 1);
  // Between the fast and the slow mark it holds, however long.
  EXPECT_EQ(Feed(c, 5000, (Ctl::kFastMs + Ctl::kSlowMs) * 0.5f), 0);
  EXPECT_EQ(c.level(), 1);
}

TEST(SceneScaleController, StepsUpAfterALongFastStretchAndBacksOffFromAScaleItCannotHold) {
  Ctl c;
  Feed(c, Ctl::kWindow * 2, 30.f);
  ASSERT_EQ(c.level(), 2);
  // Fast frames: nothing for a while, then one step up.
  EXPECT_EQ(Feed(c, Ctl::kWindow + Ctl::kFirstUpWait - 2, 10.f), 0);
  EXPECT_EQ(Feed(c, 1, 10.f), 1);
  EXPECT_EQ(c.level(), 1);
  // Too slow there at once: down again, and the next try waits twice as long.
  EXPECT_EQ(Feed(c, Ctl::kWindow, 30.f), 1);
  EXPECT_EQ(c.level(), 2);
  EXPECT_EQ(c.upWait(), Ctl::kFirstUpWait * 2);
  EXPECT_EQ(Feed(c, Ctl::kWindow + Ctl::kFirstUpWait, 10.f), 0);
  EXPECT_EQ(Feed(c, Ctl::kFirstUpWait, 10.f), 1);
  EXPECT_EQ(c.level(), 1);
  // This time it holds: after the probe the wait comes back down; fast frames go on up to 1.
  Feed(c, Ctl::kProbeFrames + 1, 10.f);
  EXPECT_EQ(c.upWait(), Ctl::kFirstUpWait);
  Feed(c, 10000, 10.f);
  EXPECT_EQ(c.level(), 0);
  EXPECT_FLOAT_EQ(c.factor(), 1.f);
  // Repeated failures stop doubling at the cap.
  for (int i = 0; i < 12; ++i) {
    Feed(c, Ctl::kWindow, 30.f);
    Feed(c, Ctl::kWindow + c.upWait(), 10.f);
  }
  EXPECT_LE(c.upWait(), Ctl::kMaxUpWait);
}

TEST(SceneScaleController, NotATimeIsIgnoredAndResetStartsOver) {
  Ctl c;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(c.AddFrame(std::nanf("")));
  EXPECT_FALSE(c.AddFrame(-1.f));
  Feed(c, Ctl::kWindow, 30.f);
  EXPECT_EQ(c.level(), 1);
  c.Reset();
  EXPECT_EQ(c.level(), 0);
  EXPECT_EQ(c.upWait(), Ctl::kFirstUpWait);
}

}  // namespace
}  // namespace eng
