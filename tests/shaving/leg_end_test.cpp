// Hazards, the leg end and the appear relay on leg pieces from the game's templates; contacts are
// delivered by calling the handlers with colliders placed out of the way of the real simulation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/presentation/reactions_manager.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/feedback_template.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/razor_template.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/hair.h"
#include "game/shaving/leg.h"
#include "game/shaving/leg_animator_helper.h"
#include "game/shaving/leg_end.h"
#include "game/shaving/obstacle.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

class LegPieceTest : public ::testing::Test {
 protected:
  // The random generator and the layer collision matrix are shared by the whole process, so both
  // are put in a known state before each test. The scene must be set before the reactions are
  // created, because scene() dereferences the active one.
  void SetUp() override {
    eng::Random::Global().Seed(3);
    eng::Physics::ResetLayerCollisionMatrix();
    ConfigureShavingPhysicsLayers();
    ConfigureCreamPhysicsLayers();
    engine.SetScene(std::make_unique<eng::Scene>("leg-piece"));
    reactions = CreateReactions(scene(), nullptr);
  }
  eng::Scene& scene() { return *engine.activeScene(); }
  // Instantiates a piece and wires it to the fixture's reactions at once, so parts added to the
  // piece afterwards miss this wiring. Use z to keep several pieces apart.
  GameObject* Piece(const eng::Template& t, float z = 0.f) {
    GameObject* piece = scene().Instantiate(t, Vec3(0.f, 0.f, z), eng::Identity());
    WirePiece(*piece, {nullptr, nullptr, reactions});
    return piece;
  }
  // A collider tagged `tag`, far from every piece.
  eng::Collider& Other(const char* tag) {
    GameObject* go = scene().CreateObject(tag);
    go->SetTag(tag);
    go->transform().SetPosition(Vec3(50.f, 50.f, -50.f));
    return *go->AddComponent<eng::BoxCollider>();
  }
  bool MessageShowing() const { return reactions->message->localScale().x > 0.01f; }

  eng::Engine engine;
  ReactionsManager* reactions = nullptr;
};

TEST_F(LegPieceTest, AHazardHurtsTheLegOnceWithOneNegativeReactionAndTheMessage) {
  GameObject* piece = Piece(LegStripsTemplate);
  engine.Step(40);  // past the appear animation: the leg can play its hurt
  std::vector<Obstacle*> hazards;
  piece->GetComponentsInChildren<Obstacle>(hazards);
  ASSERT_EQ(hazards.size(), 1u);
  Obstacle* hazard = hazards[0];
  Leg* leg = piece->GetComponent<Leg>();
  ASSERT_EQ(hazard->leg.get(), leg);
  // Contacts with other tags must leave triggered false; otherwise the hazard would already be
  // spent when the razor arrives.
  hazard->OnTriggerEnter(Other("Untagged"));
  hazard->OnTriggerEnter(Other("Balls"));
  EXPECT_FALSE(hazard->triggered);
  EXPECT_EQ(reactions->negativeCount, 0);

  eng::Collider& razor = Other("Razor");
  hazard->OnTriggerEnter(razor);
  EXPECT_TRUE(hazard->triggered);
  EXPECT_TRUE(leg->legAnimator->IsTriggerSet("Ouch"));
  // One step lets the animator consume the trigger and enter the state. The trigger is then clear,
  // so finding it still unset after the second contact shows that the contact was ignored.
  engine.Step();
  EXPECT_TRUE(leg->legAnimator->IsInState("Ouch"));
  hazard->OnTriggerEnter(razor);
  EXPECT_FALSE(leg->legAnimator->IsTriggerSet("Ouch"));
  EXPECT_EQ(reactions->negativeCount, 1);
  engine.Step(10);
  EXPECT_TRUE(MessageShowing());
}

TEST_F(LegPieceTest, TwoHazardsOfOnePieceHurtTwice) {
  // The piece is built here and not through Piece(), since that wires at once and the second
  // hazard has to be in place before WirePiece runs.
  eng::Scene::BuildScope build(scene());
  GameObject* piece = scene().Instantiate(LegStripsTemplate, Vec3(0.f), eng::Identity());
  GameObject* second = scene().CreateObject("Obstacle2", &piece->transform());
  second->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
  // This hazard does not come from the template, so its link to the leg is set by hand.
  second->AddComponent<Obstacle>()->leg = piece->GetComponent<Leg>();
  WirePiece(*piece, {nullptr, nullptr, reactions});  // every hazard of the piece is heard
  std::vector<Obstacle*> hazards;
  piece->GetComponentsInChildren<Obstacle>(hazards);
  ASSERT_EQ(hazards.size(), 2u);
  eng::Collider& razor = Other("Razor");
  // The once-only rule holds per hazard, not per leg: one razor touching both gives two negative
  // reactions.
  for (Obstacle* h : hazards) h->OnTriggerEnter(razor);
  EXPECT_EQ(reactions->negativeCount, 2);
}

TEST_F(LegPieceTest, TheRazorReachingTheEndTwiceIsJudgedOnce) {
  GameObject* piece = Piece(LegLongTemplate);
  engine.Step(2);
  LegEnd* end = piece->GetComponentInChildren<LegEnd>();
  ASSERT_NE(end, nullptr);
  // The negative judgement below depends on hair being left on the leg, so the test stops here if
  // the field has none.
  ASSERT_GT(end->creamManager->hairCount, 0);
  end->OnTriggerEnter(Other("Untagged"));
  EXPECT_FALSE(end->razorReachedEndOfLeg);
  eng::Collider& razor = Other("Razor");
  end->OnTriggerEnter(razor);
  // The repeated contact must add nothing: a second judgement would raise negativeCount to 2.
  end->OnTriggerEnter(razor);
  EXPECT_TRUE(end->razorReachedEndOfLeg);
  // Nothing was shaved: one negative judgement.
  EXPECT_EQ(reactions->negativeCount, 1);
}

TEST_F(LegPieceTest, BallsPushedIntoTheEndShrinkAndGoOutEvenIfAlreadyShrinking) {
  GameObject* piece = Piece(LegLongTemplate);
  engine.Step(2);
  LegEnd* end = piece->GetComponentInChildren<LegEnd>();
  CreamManager* cream = end->creamManager.get();
  ASSERT_GE(cream->balls.size(), 2u);
  GameObject* fresh = cream->balls[0].get();
  GameObject* shrinking = cream->balls[1].get();
  auto* shrinkingBody = shrinking->GetComponent<eng::Rigidbody>();
  // Angular drag rises towards 0.1 while a ball shrinks, so 0.08 makes this ball look partly
  // shrunk before it reaches the end. The end must still take it and switch it off.
  shrinkingBody->SetAngularDrag(0.08f);
  end->OnTriggerEnter(*fresh->GetComponent<eng::Collider>());
  end->OnTriggerEnter(*shrinking->GetComponent<eng::Collider>());
  EXPECT_FALSE(end->razorReachedEndOfLeg);
  engine.Step(12);  // 0.24 s: both on their way
  // Twelve steps of 0.02 s leave the fresh ball midway, with its drag strictly between 0.05 and
  // 0.1 and the object still active.
  const float freshDrag = fresh->GetComponent<eng::Rigidbody>()->angularDrag();
  EXPECT_GT(freshDrag, 0.05f);
  EXPECT_LT(freshDrag, 0.1f);
  EXPECT_GT(shrinkingBody->angularDrag(), 0.08f);
  EXPECT_TRUE(fresh->activeSelf());
  engine.Step(15);  // 0.54 s: switched off
  EXPECT_FALSE(fresh->activeSelf());
  EXPECT_FALSE(shrinking->activeSelf());
  // The drag finishes exactly at 0.1 and can still be read on the switched-off ball.
  EXPECT_FLOAT_EQ(fresh->GetComponent<eng::Rigidbody>()->angularDrag(), 0.1f);
}

TEST_F(LegPieceTest, ASwitchOffPendingAtTheEndDiesWithThePiece) {
  GameObject* piece = Piece(LegLongTemplate);
  engine.Step(2);
  LegEnd* end = piece->GetComponentInChildren<LegEnd>();
  // A ball from elsewhere (another piece) pushed into this piece's end.
  GameObject* other = scene().CreateObject("Stray");
  other->SetTag("Balls");
  other->transform().SetPosition(Vec3(-40.f, 40.f, 0.f));
  // Kinematic, so gravity and contacts do not move the ball while the steps run.
  other->AddComponent<eng::Rigidbody>()->SetIsKinematic(true);
  auto* col = other->AddComponent<eng::BoxCollider>();
  end->OnTriggerEnter(*col);
  // The piece is destroyed after the contact but before any step, while the switch-off is still
  // pending. The 40 steps that follow last 0.8 s, well beyond the 0.54 s within which balls went
  // out in the previous test, so a surviving switch-off would show.
  scene().Destroy(piece);
  engine.Step(40);
  EXPECT_TRUE(other->activeSelf());
}

// The appear event keyed on the root (LegLong) and on the Model child (LegStrips, relayed by its
// LegAnimatorHelper) both make the hairs pop in.
TEST_F(LegPieceTest, TheAppearEventReachesTheHairsFromTheRootOrFromAChild) {
  const eng::Template templates[] = {LegLongTemplate, LegStripsTemplate};
  for (int i = 0; i < 2; ++i) {
    // The second piece stands 20 further along z, clear of the first, which stays in the scene.
    GameObject* piece = Piece(templates[i], 20.f * static_cast<float>(i));
    // Confirms that the two templates really cover both routes: only the second has the relay, so
    // the first must receive the event on its root.
    EXPECT_EQ(piece->GetComponentInChildren<LegAnimatorHelper>() != nullptr, i == 1);
    CreamManager* cream = piece->GetComponent<Leg>()->GetCreamManager();
    engine.Step(2);
    ASSERT_FALSE(cream->hairs.empty());
    // Before the event the hairs exist but are almost flat, so the full height checked later has
    // to come from the pop.
    EXPECT_LT(cream->hairs[0]->mesh->transform().localScale().y, 0.01f);
    // Sixty steps are 1.2 s, which covers the event and the pop, 0.95 s together.
    engine.Step(60);  // the event at 0.45 s, then the 0.5 s pop
    for (auto& h : cream->hairs)
      EXPECT_NEAR(h->mesh->transform().localScale().y, Hair::kAppearScale.y, 1e-4f);
  }
}

TEST_F(LegPieceTest, TheRelayCalledByHandOnAChildReachesTheSameField) {
  GameObject* piece = Piece(LegStripsTemplate);
  auto* helper = piece->GetComponentInChildren<LegAnimatorHelper>();
  ASSERT_NE(helper, nullptr);
  Leg* leg = piece->GetComponent<Leg>();
  // If the animator kept running, the clip's own appear event could raise the hairs and hide a
  // relay that does nothing.
  leg->legAnimator->SetEnabled(false);  // only the hand-made events below
  CreamManager* cream = leg->GetCreamManager();
  engine.Step(1);
  // An event with an unknown name must not start the pop: the hairs are still flat five steps, or
  // 0.1 s, later.
  helper->OnAnimationEvent("SomethingElse");
  engine.Step(5);
  EXPECT_LT(cream->hairs[0]->mesh->transform().localScale().y, 0.01f);
  helper->LegAppeared();
  // Thirty steps are 0.6 s, enough for the 0.5 s pop to reach full height.
  engine.Step(30);
  EXPECT_NEAR(cream->hairs[0]->mesh->transform().localScale().y, Hair::kAppearScale.y, 1e-4f);
}

}  // namespace
}  // namespace game
