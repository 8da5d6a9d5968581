#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/level/save_data.h"
#include "game/tuning/tuning.h"
#include "platform/anim/modifier_stack.h"
#include "platform/anim/warp_binding.h"
#include "platform/core/screen.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "tests/final/final_fixture.h"
#include "tests/support/alloc_counter.h"

namespace final_test {
namespace {

using eng::Vec2;
using eng::Vec3;

// A tolerance of 0 asks for exactly equal values; the tests use it where the spatula must not move
// at all.
void ExpectVecNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The spatula's roll about the leg's cross axis, in (-180, 180].
float Tilt(const eng::Transform& t) {
  // Euler angles can come back as 335 for a lean of -25, so values above 180 are brought down by a
  // full turn before they are compared.
  float z = t.eulerAngles().z;
  return z > 180.f ? z - 360.f : z;
}

// ---- intro and dressing ---------------------------------------------------------------------

using IntroTest = FinalFixture;

TEST_F(IntroTest, HoldsItsFirstPoseHoweverLongTheLevelRunsThenPlaysIntoTheSpreading) {
  eng::Transform& piece = f->transform();
  const Vec3 spatulaRest = f->woodStick->localPosition();
  // Nothing starts the intro by itself: after eight seconds the animator's speed is still 0 and
  // the piece still waits 1.6 below its final place.
  Seconds(8.f);
  EXPECT_EQ(f->animator->speed, 0.f);
  EXPECT_FALSE(f->active);
  ExpectVecNear(piece.localPosition(), game::kFinalContentOffset - Vec3(0.f, 1.6f, 0.f));
  EXPECT_GT(f->woodStick->localPosition().y, spatulaRest.y + 2.f);  // still up in the air
  EXPECT_EQ(tutorial()->tutorialHand->localScale(), Vec3(0.f));

  f->StartAnimation();
  // The two waits bracket the intro's end, 0.1 s before it and 0.1 s after, so both an early and a
  // late opening fail.
  Seconds(game::kFinalIntroSeconds - 0.1f);
  EXPECT_FALSE(f->active);
  Seconds(0.2f);
  EXPECT_TRUE(f->active);
  EXPECT_FALSE(f->peel);
  EXPECT_FALSE(f->animator->enabled());
  ExpectVecNear(piece.localPosition(), game::kFinalContentOffset);
  ExpectVecNear(f->woodStick->localPosition(), spatulaRest);
  // The spatula's z is recorded as the stage opens. The travel limits on both sides are measured
  // from it, so a value taken before the intro ended would shift them.
  EXPECT_FLOAT_EQ(f->woodStartZ, f->woodStick->position().z);
  // The hints: the hand slides and the swipe hint grows in.
  EXPECT_EQ(tutorial()->tutorialHand->localScale(), Vec3(1.f));
  EXPECT_EQ(log.Count(") ("), 1);  // the slide's log line
  Seconds(0.6f);
  EXPECT_GT(tutorial()->swipeIndication->localScale().x, 0.9f);
}

TEST_F(IntroTest, SwitchesOnTheWaxModifierStackAndFindsTheTutorialAtCreation) {
  auto* stack = f->wax->GetComponent<eng::ModifierStack>();
  ASSERT_NE(stack, nullptr);
  EXPECT_TRUE(stack->enabled());
  EXPECT_EQ(f->tutorial.get(), tutorial());
  // The strip does not bend the wax until the peel stage.
  EXPECT_EQ(f->wax->GetComponent<eng::WarpBinding>()->source(), nullptr);
}

TEST_F(IntroTest, SetMaterialsDressesSkinAndNailsAndLeavesTheShortsSlot) {
  // Taken before the call, because SetMaterials replaces slots 0 and 2 around this one and the
  // same material must still be here afterwards.
  const auto shorts = f->legMesh->materials()[1];
  auto skin = eng::Material::Create(eng::ShaderKind::Lit, "Skin");
  auto nails = eng::Material::Create(eng::ShaderKind::Lit, "Nails");
  f->SetMaterials(skin, nails);
  const auto slots = f->legMesh->materials();
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0], skin);
  EXPECT_EQ(slots[1], shorts);
  EXPECT_EQ(slots[2], nails);
}

TEST_F(IntroTest, SetMaterialsOnALegWithTooFewSlotsGrowsTheListInsteadOfWritingPastIt) {
  // One slot only, while the nails go to index 2: the list has to grow to three before that write.
  f->legMesh->SetMaterials({eng::Material::Create(eng::ShaderKind::Lit, "Only")});
  auto skin = eng::Material::Create(eng::ShaderKind::Lit, "Skin");
  auto nails = eng::Material::Create(eng::ShaderKind::Lit, "Nails");
  f->SetMaterials(skin, nails);
  const auto slots = f->legMesh->materials();
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0], skin);
  EXPECT_EQ(slots[2], nails);
}

TEST_F(IntroTest, TheLegsShadowLiesOnTheTowelAndKeepsToTheBench) {
  OpenSpreading();
  eng::Transform* shade = f->transform().Find("Shadow");
  eng::Transform* bench = f->transform().Find("Bench");
  ASSERT_NE(shade, nullptr);
  ASSERT_NE(bench, nullptr);
  ASSERT_NE(bench->Find("Towel"), nullptr);
  const eng::Bounds s = shade->gameObject().GetComponent<eng::MeshRenderer>()->bounds();
  const eng::Bounds towel =
      bench->Find("Towel")->gameObject().GetComponent<eng::MeshRenderer>()->bounds();
  const eng::Bounds b = bench->gameObject().GetComponent<eng::MeshRenderer>()->bounds();
  const eng::Bounds leg = f->legMesh->bounds();
  // Just over the towel's top: neither hidden in it nor floating over it.
  EXPECT_GT(s.min().y, towel.max().y);
  EXPECT_LT(s.max().y, towel.max().y + 0.02f);
  // Round the leg to the sides and past its ends, but never past the bench's edges.
  EXPECT_LT(s.min().x, leg.min().x);
  EXPECT_GT(s.max().x, leg.max().x);
  EXPECT_GE(s.min().x, b.min().x);
  EXPECT_LE(s.max().x, b.max().x);
  EXPECT_LT(s.min().z, leg.min().z);
  EXPECT_GT(s.max().z, leg.max().z);
  EXPECT_GE(s.min().z, b.min().z);
  EXPECT_LE(s.max().z, b.max().z);
}

// ---- spreading ------------------------------------------------------------------------------

class SpreadTest : public FinalFixture {
 protected:
  void SetUp() override {
    FinalFixture::SetUp();
    OpenSpreading();
    // Read after the intro has played, because the spatula begins it high in the air. Later
    // movement is measured from this point.
    start = f->woodStick->position();
  }
  Vec3 start;
};

TEST_F(SpreadTest, ThePressFrameOnlyRecordsThePressAndClosesTheHints) {
  Hold(Vec2(270.f, 400.f));
  // During spreading the press is stored in pixels; in the peel stage the same field holds
  // fractions of the screen.
  EXPECT_EQ(f->firstPos, Vec2(270.f, 400.f));
  ExpectVecNear(f->woodStick->position(), start, 0.f);
  EXPECT_EQ(tutorial()->tutorialHand->localScale(), Vec3(0.f));
  EXPECT_EQ(tutorial()->swipeIndication->localScale(), Vec3(0.f));
  EXPECT_FALSE(tutorial()->sequence.IsActive());
}

TEST_F(SpreadTest, AFingerHeldAtItsPressHeightDoesNotMoveTheSpatulaAndTiltsItBack) {
  Hold(Vec2(270.f, 400.f));
  for (int i = 0; i < 60; ++i) Hold(Vec2(300.f, 400.f));  // sideways travel does not count
  ExpectVecNear(f->woodStick->position(), start, 0.f);
  // With no upward drag the spatula settles at 25 degrees, and pushing forward takes it to -25.
  // The 60 frames give the turn 1.2 s to finish.
  EXPECT_NEAR(Tilt(*f->woodStick), 25.f, 0.5f);
  EXPECT_EQ(w1(), 0.f);
  EXPECT_EQ(w2(), 0.f);
}

TEST_F(SpreadTest, DraggingUpPushesTheSpatulaForwardAndSpreadsTheFarEnd) {
  Hold(Vec2(270.f, 400.f));
  Hold(Vec2(270.f, 450.f));
  // First frame: the gap to the target closes by dt × speed; the target is 50 px × ratio ahead.
  const float d = 50.f * f->pixelsToDistanceRatio;
  EXPECT_NEAR(f->woodStick->position().z - start.z, d * kStep * f->speed, 1e-4f);
  EXPECT_FLOAT_EQ(f->woodStick->position().x, start.x);
  EXPECT_FLOAT_EQ(f->woodStick->position().y, start.y);
  // The weight is the travel as a percentage of maxMovementLength, so half the travel gives 50 and
  // the full travel 100.
  EXPECT_NEAR(w1(), (f->woodStick->position().z - start.z) / f->maxMovementLength * 100.f, 1e-3f);
  EXPECT_EQ(w2(), 0.f);
  // Held still above the press point it keeps pushing, leaning back against its travel.
  for (int i = 0; i < 40; ++i) Hold(Vec2(270.f, 450.f));
  EXPECT_GT(f->woodStick->position().z - start.z, 0.5f * f->maxMovementLength);
  EXPECT_NEAR(Tilt(*f->woodStick), -25.f, 0.5f);
  EXPECT_EQ(w2(), 0.f);
}

TEST_F(SpreadTest, TheSpatulaStaysWithinItsTravelAndTheWaxNeverShrinks) {
  Hold(Vec2(270.f, 400.f));
  float peak = 0.f;
  for (int i = 0; i < 150; ++i) {
    Hold(Vec2(270.f, 950.f));  // far up: pushes against the bound
    EXPECT_LE(f->woodStick->position().z, f->woodStartZ + f->maxMovementLength + 1e-4f);
    // The weight may stay level once the spatula rests against its bound, but it must never drop
    // from one frame to the next.
    EXPECT_GE(w1(), peak);
    peak = w1();
  }
  EXPECT_GT(w1(), 99.f);
  // Back down past the start: the far end stays spread, the near end spreads too.
  for (int i = 0; i < 40 && f->active; ++i) {
    Hold(Vec2(270.f, 0.f));
    EXPECT_GE(f->woodStick->position().z, f->woodStartZ - f->maxMovementLength - 1e-4f);
    EXPECT_EQ(w1(), peak);
  }
  EXPECT_GT(w2(), 0.f);
}

TEST_F(SpreadTest, SpreadingFramesAllocateNothing) {
  Hold(Vec2(270.f, 400.f));
  for (int i = 0; i < 5; ++i) Hold(Vec2(270.f, 440.f));  // warm up: the wax's deformed copy
  const uint64_t before = eng::test_support::AllocationCount();
  // The finger climbs one pixel a frame so that each counted frame does real spreading work
  // instead of repeating a still pose.
  for (int i = 0; i < 20; ++i) {
    input->SetPointer(true, Vec2(270.f, 440.f + static_cast<float>(i)));
    Frame();
  }
  EXPECT_EQ(eng::test_support::AllocationCount(), before);
  EXPECT_GT(w1(), 0.f);
}

struct CoverCase {
  float forward, back;
  bool ends;
};

// FinalFixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class CoverTest : public FinalFixture, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverTest, SpreadingEndsOnlyWhenBothEndsAreAbove96) {
  OpenSpreading();
  wax()->SetBlendShapeWeight(game::LegFinal::kShapeForward, GetParam().forward);
  wax()->SetBlendShapeWeight(game::LegFinal::kShapeBack, GetParam().back);
  Hold(Vec2(270.f, 480.f));
  // The press frame does not look at the coverage, so a second held frame is needed before the
  // stage can end. The limit itself does not count: 96 on either end keeps it open, 96.01 on both
  // closes it.
  Hold(Vec2(270.f, 480.f));
  EXPECT_EQ(f->active, !GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Weights, CoverTest,
                         ::testing::Values(CoverCase{96.f, 96.f, false},
                                           CoverCase{100.f, 96.f, false},
                                           CoverCase{96.f, 100.f, false},
                                           CoverCase{96.01f, 96.01f, true},
                                           CoverCase{100.f, 100.f, true}));

TEST_F(SpreadTest, CoveringBothEndsSlidesTheSpatulaAwayThenOpensThePeel) {
  wax()->SetBlendShapeWeight(game::LegFinal::kShapeForward, 100.f);
  wax()->SetBlendShapeWeight(game::LegFinal::kShapeBack, 100.f);
  Hold(Vec2(270.f, 480.f));
  Hold(Vec2(270.f, 480.f));
  ASSERT_FALSE(f->active);
  const Vec3 from = f->woodStick->position();
  Release();
  Hold(Vec2(270.f, 480.f));  // ignored while the spatula leaves
  Hold(Vec2(270.f, 900.f));
  Release();
  // The four frames since the stage closed have already used 0.08 s, so this wait stops about 0.02
  // s short of the spatula's leave time. The next one goes past it.
  Seconds(game::Tuning().final.spatulaLeaveSeconds - 0.1f);
  EXPECT_FALSE(f->peel);
  Seconds(0.15f);
  EXPECT_TRUE(f->active);
  EXPECT_TRUE(f->peel);
  ExpectVecNear(f->woodStick->position(), from + game::LegFinal::kSpatulaLeave);
  // The wax is bound to the strip's bend only now; before the peel stage the binding has no
  // source.
  EXPECT_EQ(f->wax->GetComponent<eng::WarpBinding>()->source(), &f->bendWarp->gameObject());
  // The hand again, without the swipe hint.
  EXPECT_EQ(tutorial()->tutorialHand->localScale(), Vec3(1.f));
  EXPECT_EQ(tutorial()->swipeIndication->localScale(), Vec3(0.f));
  EXPECT_EQ(log.Count(") ("), 2);
}

TEST_F(IntroTest, AFingerAlreadyDownWhenTheStageOpensDoesNothingUntilPressedAgain) {
  f->StartAnimation();
  // The press falls in the intro, where it is not recorded. Without a recorded press the long drag
  // has no start to measure from, so the spatula stays put until a new press.
  Hold(Vec2(270.f, 100.f));  // pressed during the intro, then dragged far up
  for (int i = 0; i < 100 && !f->active; ++i) Hold(Vec2(270.f, 900.f));
  ASSERT_TRUE(f->active);
  const Vec3 start = f->woodStick->position();
  for (int i = 0; i < 20; ++i) Hold(Vec2(270.f, 900.f));
  ExpectVecNear(f->woodStick->position(), start, 0.f);
  Release();
  Hold(Vec2(270.f, 400.f));
  Hold(Vec2(270.f, 500.f));
  EXPECT_GT(f->woodStick->position().z, start.z);
}

// ---- peel -----------------------------------------------------------------------------------

class PeelTest : public FinalFixture {
 protected:
  void SetUp() override {
    FinalFixture::SetUp();
    OpenPeel();
    // A threshold that pixels on a 960-high screen hit exactly: 120 px.
    f->SWIPE_THRESHOLD = 0.125f;
  }
  // Counts the reported finishes, so that a win sent twice shows up as 2 and not just as present.
  int finishedEvents() const {
    int n = 0;
    for (const auto& e : analytics.events()) n += e.name == "level-finished";
    return n;
  }
};

struct SwipeCase {
  const char* name;
  Vec2 move;  // pixels from the press at (270, 480)
  bool peels;
};

class SwipeTest : public PeelTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeTest, OnlyAMostlyVerticalUpwardSwipeBeyondTheThresholdPeels) {
  Hold(Vec2(270.f, 480.f));
  // The peel works in fractions of the screen: (270, 480) on 540 x 960 is (0.5, 0.5). Sideways and
  // upward travel are therefore divided by different lengths before they are compared.
  EXPECT_EQ(f->firstPos, Vec2(0.5f, 0.5f));
  // A move of 120 px is 120 / 960 = 0.125, equal to the threshold and not enough; 121 px is just
  // over it. Both 0.5 and 0.625 are exact in binary, so rounding cannot tip the equal case.
  Hold(Vec2(270.f, 480.f) + GetParam().move);
  EXPECT_EQ(!f->active, GetParam().peels) << GetParam().name;
}

// The threshold is a share of the screen height: a tall phone (1440x3200) asks the same share of
// its height as the default screen, not the same pixels.
TEST_F(PeelTest, TheThresholdIsTheSameShareOfATallScreen) {
  eng::Screen::SetSize(1440, 3200);
  const Vec2 press(720.f, 1600.f);
  Hold(press);
  Hold(press + Vec2(0.f, 0.12f * 3200.f));  // 384 px: more than 120 px, less than the share
  EXPECT_TRUE(f->active);
  Hold(press + Vec2(0.f, 0.13f * 3200.f));
  EXPECT_FALSE(f->active);
  eng::Screen::SetSize(540, 960);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, SwipeTest,
    ::testing::Values(SwipeCase{"exactly the threshold", Vec2(0.f, 120.f), false},
                      SwipeCase{"just beyond it", Vec2(0.f, 121.f), true},
                      SwipeCase{"up and a little sideways", Vec2(40.f, 300.f), true},
                      SwipeCase{"more sideways than up", Vec2(300.f, 200.f), false},
                      SwipeCase{"down", Vec2(0.f, -300.f), false}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Test names may hold only letters, digits and underscores, so the spaces of the readable
      // case names are replaced.
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST_F(PeelTest, ADownwardSwipeMovesTheStartAndAnUpwardOneFromThereUpPeels) {
  Hold(Vec2(270.f, 480.f));
  Hold(Vec2(270.f, 300.f));  // down 180 px: a swipe, but not up
  EXPECT_TRUE(f->active);
  // A downward swipe restarts the gesture at the finger, at 300 / 960. From there 110 px is about
  // 0.115, below the threshold, and 130 px about 0.135, above it.
  EXPECT_EQ(f->firstPos, f->currPos);
  Hold(Vec2(270.f, 410.f));  // 110 px up from the new start: not yet
  EXPECT_TRUE(f->active);
  Hold(Vec2(270.f, 430.f));  // 130 px: peels, though still below the press
  EXPECT_FALSE(f->active);
}

TEST_F(PeelTest, AMovementMoreSidewaysThanUpKeepsTheGesturesStart) {
  Hold(Vec2(270.f, 480.f));
  // 250 px across is 0.46 of the width and 200 px up is 0.21 of the height, so sideways wins.
  // Unlike a downward swipe, this does not move the start.
  Hold(Vec2(520.f, 680.f));
  EXPECT_TRUE(f->active);
  EXPECT_EQ(f->firstPos, Vec2(0.5f, 0.5f));
  Hold(Vec2(270.f, 680.f));  // straight above the press: 200 px from the kept start
  EXPECT_FALSE(f->active);
}

TEST_F(PeelTest, FramesOfAHeldFingerAndTheHintsLoopAllocateNothing) {
  Hold(Vec2(270.f, 480.f));
  for (int i = 0; i < 60; ++i) Hold(Vec2(270.f, 480.f));  // a full loop of the hand first
  const uint64_t before = eng::test_support::AllocationCount();
  for (int i = 0; i < 60; ++i) {
    // The drag ends 59 px from the press in each direction, well under the 120 px threshold, so
    // the stage stays open for all the counted frames.
    input->SetPointer(true, Vec2(270.f + static_cast<float>(i), 480.f + static_cast<float>(i)));
    Frame();
  }
  EXPECT_EQ(eng::test_support::AllocationCount(), before);
  EXPECT_TRUE(f->active);
  EXPECT_TRUE(tutorial()->sequence.IsActive());  // the peel's press leaves the hint running
}

TEST_F(PeelTest, TheSwipeRunsThePeelTimelineOnceAndOpensTheWinPanel) {
  eng::Transform* strip = f->bendWarp->parent();
  const Vec3 stripStart = strip->position();
  const Vec3 bendStart = f->bendWarp->localPosition();
  const Vec3 shimmerStart = f->shimmer->transform().position();
  Hold(Vec2(270.f, 300.f));
  Hold(Vec2(270.f, 700.f));
  ASSERT_FALSE(f->active);
  EXPECT_EQ(f->hairs->parent(), strip);
  EXPECT_EQ(tutorial()->tutorialHand->localScale(), Vec3(0.f));
  Release();

  // Further touches change nothing.
  Hold(Vec2(270.f, 300.f));
  Hold(Vec2(270.f, 800.f));
  Release();
  Seconds(0.5f);
  EXPECT_EQ(f->hairs->localScale(), Vec3(0.f));
  // The bend now lifts the near end of the wax.
  EXPECT_TRUE(f->wax->GetComponent<eng::ModifierStack>()->deformed());
  Seconds(0.4f);  // 0.96 s after the swipe
  EXPECT_EQ(finishedEvents(), 0);
  EXPECT_EQ(game::SaveData::data().currentDay, 0);
  Seconds(0.08f);
  EXPECT_EQ(finishedEvents(), 1);
  EXPECT_EQ(game::SaveData::data().currentDay, 1);
  ExpectVecNear(f->bendWarp->localPosition(), bendStart + Vec3(0.f, 0.f, -1.75f));
  ExpectVecNear(strip->position(), stripStart + Vec3(1.68f, 0.f, 2.75f));
  EXPECT_TRUE(f->shimmer->isPlaying());
  // Saved at once: a fresh read of the file has the new day.
  game::SaveData::data() = game::PlayerData(0, 0);
  game::SaveData::Load();
  EXPECT_EQ(game::SaveData::data().currentDay, 1);

  Seconds(1.4f);  // 2.44 s after the swipe
  EXPECT_FALSE(stage.winPanel->gameObject().activeSelf());
  EXPECT_TRUE(f->shimmer->isPlaying());
  Seconds(0.1f);
  EXPECT_TRUE(stage.winPanel->gameObject().activeSelf());
  EXPECT_FALSE(f->shimmer->isPlaying());
  ExpectVecNear(f->shimmer->transform().position(), shimmerStart + Vec3(0.f, 0.f, -3.5f));
  Seconds(3.f);
  EXPECT_EQ(finishedEvents(), 1);
  EXPECT_EQ(game::SaveData::data().currentDay, 1);
}

}  // namespace
}  // namespace final_test
