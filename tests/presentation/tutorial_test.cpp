/*
 * Runs the tutorial's hand, trail and swipe hint through an engine stepped by hand, with no real
 * time passing. The fixture builds a scene with one camera and one canvas, and each test then
 * starts a slide or the hint, advances some frames and reads back scales, positions and trail
 * size. Hand positions are compared in screen pixels but trail widths in layout units, so the same
 * 300 pixel slide appears as 300 in one and 600 in the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/presentation/tutorial.h"
#include "game/scenes/tutorial_ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// Seconds turns durations into frame counts with this, so it has to equal the time one engine step
// advances.
constexpr float kStep = 0.02f;
constexpr float kLayoutPerPixel = 2.f;  // a 1080-wide layout on a 540-wide screen

// The hints from their real scene data on a 540 x 960 screen, under a camera at the origin looking
// along +Z: the world point (0, 0, 10) is the middle of the screen, at depth 10.
class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Screen::SetSize(540, 960);
    engine.SetScene(std::make_unique<eng::Scene>("tutorial-test"));
    eng::Scene& s = *engine.activeScene();
    eng::Scene::BuildScope build(s);
    eng::GameObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>();
    eng::GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>()->matchWidthOrHeight = 0.5f;
    tutorial = game::CreateTutorial(s, canvas->transform());
  }
  // Rounds instead of truncating, because a float quotient such as 0.9 / 0.02 can land just under
  // 45 and would lose a frame.
  void Seconds(float s) { engine.Step(static_cast<int>(std::lround(s / kStep))); }
  eng::RectTransform& trail() { return *tutorial->tutorialTrail; }
  eng::Transform& hand() { return *tutorial->tutorialHand; }
  // Angles above 180 have 360 taken off, so 270 reads as -90 and a tiny negative turn reads near 0
  // rather than near 360.
  float TrailTurn() {
    const float z = trail().transform().eulerAngles().z;
    return z > 180.f ? z - 360.f : z;
  }

  // Declared before the engine, so it is constructed first and destroyed last.
  eng::LogCapture log;
  eng::Engine engine;
  game::Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, EverythingStartsHidden) {
  EXPECT_EQ(hand().localScale(), Vec3(0.f));
  EXPECT_EQ(trail().transform().localScale(), Vec3(0.f));
  EXPECT_EQ(tutorial->swipeIndication->localScale(), Vec3(0.f));
  EXPECT_EQ(trail().sizeDelta(), Vec2(0.f, game::Tutorial::kTrailHeight));
}

TEST_F(TutorialTest, SlideFromUpwardTurnsTheTrailAQuarterAndGrowsItTo300PixelsOfLayout) {
  // The start projects to pixel (270, 480); 300 pixels upward puts the end at (270, 780).
  tutorial->SlideFrom(Vec3(0.f, 0.f, 10.f), Vec3(0.f, 1.f, 0.f), 300.f);
  EXPECT_NEAR(TrailTurn(), 90.f, 1e-3f);
  EXPECT_EQ(trail().transform().localScale(), Vec3(1.f));
  EXPECT_EQ(hand().localScale(), Vec3(1.f));
  EXPECT_NEAR(hand().position().x, 270.f, 1e-2f);
  EXPECT_NEAR(hand().position().y, 480.f, 1e-2f);
  EXPECT_NEAR(tutorial->fromPos.z, 10.f, 1e-3f);
  // The anchored positions of both ends, in layout units (depth included).
  EXPECT_TRUE(log.Contains("(0.00, 0.00, 20.00) (0.00, 600.00, 20.00)")) << log.lines().back().text;

  Seconds(kStep * 3);  // a little way in: the hand has left the start, the trail follows
  EXPECT_GT(hand().position().y, 480.f);
  EXPECT_GT(trail().sizeDelta().x, 0.f);
  EXPECT_FLOAT_EQ(trail().sizeDelta().y, game::Tutorial::kTrailHeight);
  // With the three frames above this makes 48 frames, or 0.96 s, which stops short of the 1.02 s
  // loop's restart.
  Seconds(0.9f);  // close to the end
  EXPECT_NEAR(hand().position().x, 270.f, 1e-2f);
  EXPECT_NEAR(hand().position().y, 780.f, 2.f);
  EXPECT_NEAR(trail().sizeDelta().x, 300.f * kLayoutPerPixel, 5.f);
}

TEST_F(TutorialTest, ASlideToTheLeftTurnsTheTrailAroundSoItStillGrowsTowardTheEnd) {
  tutorial->Slide(Vec3(1.f, 0.f, 10.f), Vec3(-1.f, 0.f, 10.f));
  // A half turn may read as 180 or as just above -180, hence the absolute value.
  EXPECT_NEAR(std::fabs(TrailTurn()), 180.f, 1e-3f);
  // The trail's local x axis points from the start to the end.
  const Vec3 x = trail().transform().rotation() * Vec3(1.f, 0.f, 0.f);
  EXPECT_NEAR(x.x, -1.f, 1e-4f);
}

TEST_F(TutorialTest, SlideToComesFromTheGivenDirection) {
  // The given point is the end here: the hand starts 100 pixels to its right, at 270 + 100 = 370,
  // and travels left.
  tutorial->SlideTo(Vec3(0.f, 0.f, 10.f), Vec3(1.f, 0.f, 0.f), 100.f);
  EXPECT_NEAR(hand().position().x, 370.f, 1e-2f);
  EXPECT_NEAR(TrailTurn(), 180.f, 1e-3f);
  Seconds(1.f - kStep);
  EXPECT_NEAR(hand().position().x, 270.f, 1.f);
}

TEST_F(TutorialTest, EveryLoopHidesTheHandBrieflyAndStartsItAgainFromTheStart) {
  tutorial->SlideFrom(Vec3(0.f, 0.f, 10.f), Vec3(0.f, 1.f, 0.f), 300.f);
  int hidden = 0, run = 0, longest = 0, restarts = 0;
  float lastY = hand().position().y;
  for (int i = 0; i < 153; ++i) {  // three loops of 1.02 s
    engine.Step(1);
    const bool off = hand().localScale().x == 0.f;
    hidden += off;
    run = off ? run + 1 : 0;
    longest = std::max(longest, run);
    // lastY is refreshed on hidden frames too, so a restart counts only if the hand is already
    // visible on the frame where it jumps back.
    if (!off && hand().position().y < lastY - 100.f) ++restarts;  // back at the start
    lastY = hand().position().y;
    if (off) {
      EXPECT_EQ(trail().sizeDelta(), Vec2(0.f, game::Tutorial::kTrailHeight));
    }
  }
  EXPECT_GE(hidden, 2);
  EXPECT_LE(longest, 2);
  EXPECT_GE(restarts, 2);
  EXPECT_TRUE(tutorial->sequence.IsActive());
}

TEST_F(TutorialTest, TheSwipeHintGrowsThenPulses) {
  tutorial->ShowSwipeIndication();
  // Lets the growth finish first; otherwise lo would pick up scales below 1.
  Seconds(0.6f);
  EXPECT_TRUE(tutorial->sequence2.IsActive());
  float hi = 0.f, lo = 2.f;
  for (int i = 0; i < 60; ++i) {
    engine.Step(1);
    hi = std::max(hi, tutorial->swipeIndication->localScale().x);
    lo = std::min(lo, tutorial->swipeIndication->localScale().x);
  }
  EXPECT_NEAR(hi, 1.05f, 0.005f);
  EXPECT_NEAR(lo, 1.f, 0.005f);
}

TEST_F(TutorialTest, ClosingDuringTheSwipeHintsGrowStopsItAndThePulseNeverStarts) {
  tutorial->SlideFrom(Vec3(0.f, 0.f, 10.f), Vec3(0.f, 1.f, 0.f), 300.f);
  tutorial->ShowSwipeIndication();
  Seconds(0.2f);
  ASSERT_GT(tutorial->swipeIndication->localScale().x, 0.f);
  tutorial->CloseTutorial();
  // Far longer than the 0.6 s after which the pulse is already running in the test above, so a
  // pulse left pending would show up.
  Seconds(2.f);
  EXPECT_EQ(tutorial->swipeIndication->localScale(), Vec3(0.f));
  EXPECT_FALSE(tutorial->sequence2.IsActive());
  EXPECT_FALSE(tutorial->sequence.IsActive());
  EXPECT_EQ(hand().localScale(), Vec3(0.f));
  EXPECT_EQ(trail().transform().localScale(), Vec3(0.f));
  EXPECT_EQ(trail().sizeDelta(), Vec2(0.f, game::Tutorial::kTrailHeight));
}

TEST_F(TutorialTest, ClosingWhenNothingRunsOnlyHidesEverything) {
  // Makes everything visible by hand, without starting any sequence, so the close has only state
  // to reset.
  hand().SetLocalScale(Vec3(1.f));
  trail().transform().SetLocalScale(Vec3(1.f));
  trail().SetSizeDelta(Vec2(77.f, 50.f));
  tutorial->swipeIndication->SetLocalScale(Vec3(1.f));
  tutorial->CloseTutorial();
  EXPECT_EQ(hand().localScale(), Vec3(0.f));
  EXPECT_EQ(trail().transform().localScale(), Vec3(0.f));
  EXPECT_EQ(tutorial->swipeIndication->localScale(), Vec3(0.f));
  EXPECT_EQ(trail().sizeDelta(), Vec2(0.f, game::Tutorial::kTrailHeight));
  // A slide logs its two end points as "(...) (...)", so no match means that no slide was started.
  EXPECT_EQ(log.Count(") ("), 0);
}

}  // namespace
