#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/presentation/fog_controller.h"
#include "game/presentation/look_shaders.h"
#include "game/presentation/reactions_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace game {
namespace {

using eng::Color;
using eng::Vec3;

const Color kSimple(0.9f, 0.6f, 0.7f, 1.f);
const Color kBg(0.2f, 0.3f, 0.4f, 1.f);
const Color kRainbowHidden(0.7f, 0.7f, 0.7f, 0.f);
const Color kRainbowShown(0.7f, 0.7f, 0.7f, 1.f);

void ExpectColorNear(Color a, Color b, float tol = 1e-4f) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tol) << "channel " << i;
}

// A level's feedback: one reactions manager with two positive and two negative pop-ups and a
// message (all starting hidden), and a fog controller with its two shared materials, handed to
// the manager as the scene builder does.
class ReactionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScene(std::make_unique<eng::Scene>("reactions"));
    eng::Scene& s = *engine.activeScene();
    fogSimple = eng::Material::Create(game::FogKind(), "FogSimple");
    fogRainbow = eng::Material::Create(game::FogRainbowKind(), "FogRainbow");
    // Left over from an earlier level that ended in the rainbow state.
    fogSimple->SetColor("_FogColor", kBg);
    fogRainbow->SetColor("_FogColor", kRainbowShown);
    eng::Scene::BuildScope build(s);
    eng::GameObject* fogGo = s.CreateObject("Fog");
    fog = fogGo->AddComponent<FogController>();
    fog->fogSimple = fogSimple;
    fog->fogRainbow = fogRainbow;
    fog->simpleColor = kSimple;
    fog->bgColor = kBg;
    eng::GameObject* go = s.CreateObject("Reactions");
    reactions = go->AddComponent<ReactionsManager>();
    reactions->fogController = fog;
    for (int i = 0; i < 2; ++i) reactions->positives.push_back(Popup(s, "Positive"));
    for (int i = 0; i < 2; ++i) reactions->negatives.push_back(Popup(s, "Negative"));
    reactions->message = Popup(s, "Message");
  }
  static eng::Transform* Popup(eng::Scene& s, const char* name) {
    eng::GameObject* go = s.CreateObject(name);
    go->transform().SetLocalScale(Vec3(0.f));
    return &go->transform();
  }
  // The pop-up of a list that is showing (scale above zero), or null.
  static eng::Transform* Shown(const std::vector<eng::Transform*>& list) {
    eng::Transform* shown = nullptr;
    for (eng::Transform* t : list)
      if (t->localScale().x > 1e-4f) {
        EXPECT_EQ(shown, nullptr) << "two pop-ups of one list are showing";
        shown = t;
      }
    return shown;
  }
  void Seconds(float s) { engine.Step(static_cast<int>(s / 0.02f + 0.5f)); }
  Color simpleColor() const { return fogSimple->GetColor("_FogColor"); }
  Color rainbowColor() const { return fogRainbow->GetColor("_FogColor"); }

  eng::Engine engine;
  std::shared_ptr<eng::Material> fogSimple, fogRainbow;
  FogController* fog = nullptr;
  ReactionsManager* reactions = nullptr;
};

TEST_F(ReactionsTest, LevelStartResetsBothFogColours) {
  ExpectColorNear(simpleColor(), kSimple);
  ExpectColorNear(rainbowColor(), kRainbowHidden);
  EXPECT_FALSE(fog->rainbow);
  EXPECT_EQ(reactions->negativeCount, 0);
  EXPECT_FALSE(reactions->negativeOn);
}

TEST_F(ReactionsTest, PositivePopGrowsHoldsAndShrinksOverTwoSecondsAndTurnsTheFogRainbow) {
  reactions->PositiveReaction();
  Seconds(0.2f);
  eng::Transform* shown = Shown(reactions->positives);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Shown(reactions->negatives), nullptr);
  EXPECT_GT(shown->localScale().x, 0.5f);  // OutBack is well on its way
  EXPECT_TRUE(fog->rainbow);
  Seconds(0.6f);  // 0.8 s: holding
  EXPECT_NEAR(shown->localScale().x, 1.f, 1e-5f);
  ExpectColorNear(simpleColor(), kBg, 0.05f);
  Seconds(0.5f);  // 1.3 s
  EXPECT_NEAR(shown->localScale().x, 1.f, 1e-5f);
  ExpectColorNear(simpleColor(), kBg);
  ExpectColorNear(rainbowColor(), kRainbowShown);
  Seconds(0.8f);  // 2.1 s: gone
  EXPECT_NEAR(shown->localScale().x, 0.f, 1e-5f);
  EXPECT_EQ(reactions->negativeCount, 0);
}

TEST_F(ReactionsTest, PositiveDuringANegativePopShowsNothingUntilThatPopEnds) {
  reactions->NegativeReaction();
  EXPECT_TRUE(reactions->negativeOn);
  EXPECT_EQ(reactions->negativeCount, 1);
  Seconds(1.f);
  reactions->PositiveReaction();
  Seconds(0.3f);
  EXPECT_EQ(Shown(reactions->positives), nullptr);
  EXPECT_FALSE(fog->rainbow);
  ExpectColorNear(simpleColor(), kSimple);
  Seconds(0.8f);  // 2.1 s: the negative pop has ended and cleared the flag
  EXPECT_FALSE(reactions->negativeOn);
  reactions->PositiveReaction();
  Seconds(0.3f);
  EXPECT_NE(Shown(reactions->positives), nullptr);
  EXPECT_TRUE(fog->rainbow);
}

TEST_F(ReactionsTest, AnyPopEndingClearsTheNegativeFlagEvenWhileANegativePopRuns) {
  reactions->PositiveReaction();
  Seconds(1.f);
  reactions->NegativeReaction();
  Seconds(0.5f);
  EXPECT_TRUE(reactions->negativeOn);
  Seconds(0.6f);  // 2.1 s: the positive pop ended; the negative one still runs
  EXPECT_FALSE(reactions->negativeOn);
  EXPECT_NE(Shown(reactions->negatives), nullptr);
}

TEST_F(ReactionsTest, TwoNegativesCountTwiceButFadeTheFogOnce) {
  reactions->PositiveReaction();
  Seconds(2.2f);
  ASSERT_TRUE(fog->rainbow);
  reactions->NegativeReaction();
  Seconds(0.5f);
  reactions->NegativeReaction();  // the fade toward simple is not restarted
  EXPECT_EQ(reactions->negativeCount, 2);
  Seconds(0.6f);  // 1.1 s after the first switch: the one fade is over
  ExpectColorNear(simpleColor(), kSimple);
  ExpectColorNear(rainbowColor(), kRainbowHidden);
  // Two pops run alongside each other: the first one's end (2 s) clears the flag while the
  // second one is still holding.
  Seconds(1.f);  // 2.1 s
  EXPECT_FALSE(reactions->negativeOn);
  EXPECT_NE(Shown(reactions->negatives), nullptr);
}

TEST_F(ReactionsTest, HazardReactionAlsoPopsTheMessage) {
  eng::Transform* message = reactions->message;
  reactions->NegativeReactionAndMessage();
  EXPECT_EQ(reactions->negativeCount, 1);
  EXPECT_TRUE(reactions->negativeOn);
  Seconds(0.2f);
  EXPECT_GT(message->localScale().x, 0.5f);
  EXPECT_NE(Shown(reactions->negatives), nullptr);
  Seconds(0.5f);  // 0.7 s
  EXPECT_NEAR(message->localScale().x, 1.f, 1e-5f);
  Seconds(0.7f);  // 1.4 s: still holding
  EXPECT_NEAR(message->localScale().x, 1.f, 1e-5f);
  Seconds(0.3f);  // 1.7 s: shrinking, InBack first swells a little past full size
  EXPECT_GT(std::fabs(message->localScale().x - 1.f), 0.02f);
  Seconds(0.4f);  // 2.1 s: gone
  EXPECT_NEAR(message->localScale().x, 0.f, 1e-5f);
}

TEST_F(ReactionsTest, SwitchingBackMidFadeReversesFromTheColoursReached) {
  fog->SwitchToRainbow();
  Seconds(0.5f);
  const Color midSimple = simpleColor();
  const Color midRainbow = rainbowColor();
  EXPECT_GT(midRainbow.a, 0.2f);
  EXPECT_LT(midRainbow.a, 0.95f);
  fog->SwitchToSimple();
  engine.Step();
  // One frame on: still next to the colours reached, not at either end.
  ExpectColorNear(simpleColor(), midSimple, 0.1f);
  EXPECT_NEAR(rainbowColor().a, midRainbow.a, 0.1f);
  Seconds(1.1f);
  ExpectColorNear(simpleColor(), kSimple);
  ExpectColorNear(rainbowColor(), kRainbowHidden);
  // Asking for the state already reached changes nothing.
  fog->SwitchToSimple();
  Seconds(0.2f);
  ExpectColorNear(simpleColor(), kSimple);
}

TEST_F(ReactionsTest, AFadeStopsWithItsSceneAndLeavesTheSharedMaterialsAlone) {
  fog->SwitchToRainbow();
  Seconds(0.3f);
  // The scene goes mid-fade (a reload); the next level sets the shared colours afresh.
  engine.SetScene(std::make_unique<eng::Scene>("next"));
  fogSimple->SetColor("_FogColor", kSimple);
  fogRainbow->SetColor("_FogColor", kRainbowHidden);
  Seconds(1.f);
  ExpectColorNear(simpleColor(), kSimple);
  ExpectColorNear(rainbowColor(), kRainbowHidden);
}

// A plane whose fog is wholly clear is not drawn (it would change no pixel); it is drawn again
// from the first step of a fade that makes it seen, and left out once it has faded clear.
TEST_F(ReactionsTest, AFogPlaneIsDrawnOnlyWhileItsFogCanBeSeen) {
  eng::MeshRenderer* simple = nullptr;
  eng::MeshRenderer* rainbow = nullptr;
  {
    eng::Scene::BuildScope build(*engine.activeScene());
    simple =
        engine.activeScene()->CreateObject("Simple")->AddComponent<eng::MeshRenderer>(fogSimple);
    rainbow =
        engine.activeScene()->CreateObject("Rainbow")->AddComponent<eng::MeshRenderer>(fogRainbow);
  }
  fog->simplePlane = simple;
  fog->rainbowPlane = rainbow;
  engine.Step();  // the level starts plain: the rainbow is clear
  EXPECT_TRUE(simple->enabled());
  EXPECT_FALSE(rainbow->enabled());
  reactions->PositiveReaction();
  engine.Step();
  EXPECT_GT(rainbowColor().a, 0.f);
  EXPECT_TRUE(rainbow->enabled());
  Seconds(3.f);
  reactions->NegativeReaction();
  engine.Step();
  EXPECT_TRUE(rainbow->enabled()) << "still fading out";
  Seconds(3.f);
  EXPECT_EQ(rainbowColor().a, 0.f);
  EXPECT_FALSE(rainbow->enabled());
  EXPECT_TRUE(simple->enabled());
}

TEST_F(ReactionsTest, RandomChoiceReachesEveryPopup) {
  bool seen[2] = {false, false};
  for (int i = 0; i < 40 && !(seen[0] && seen[1]); ++i) {
    reactions->NegativeReaction();
    engine.Step(2);
    eng::Transform* shown = nullptr;
    for (int k = 0; k < 2; ++k)
      if (reactions->negatives[k]->localScale().x > 1e-4f) shown = reactions->negatives[k];
    for (int k = 0; k < 2; ++k)
      if (shown == reactions->negatives[k]) seen[k] = true;
    Seconds(2.2f);
  }
  EXPECT_TRUE(seen[0]);
  EXPECT_TRUE(seen[1]);
}

TEST(ReactionsWithoutSceneData, EmptyListsAndNoFogShowNothingButStillCount) {
  eng::Engine engine;
  engine.SetScene(std::make_unique<eng::Scene>("bare"));
  eng::GameObject* go = engine.activeScene()->CreateObject("Reactions");
  auto* r = go->AddComponent<ReactionsManager>();
  r->PositiveReaction();
  r->NegativeReactionAndMessage();
  engine.Step(10);
  EXPECT_EQ(r->negativeCount, 1);
}

}  // namespace
}  // namespace game
