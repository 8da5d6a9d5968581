// The shaving play end to end on real physics: the razor from its template driven by a scripted
// pointer across leg pieces from the game's templates, with the level's reactions and fog.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/presentation/fog_controller.h"
#include "game/presentation/reactions_manager.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/feedback_template.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/shaving_scene.h"
#include "game/shaving/auto_player.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/hair.h"
#include "game/shaving/leg.h"
#include "game/shaving/obstacle.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

// Build sets the razor 3.5 units before this, at z = -2.5, so it has a run-up before it reaches
// the piece.
constexpr float kPieceZ = 1.f;

class ShavingPlayTest : public ::testing::Test {
 protected:
  // The random generator and the layer collision matrix are global, so another test's state would
  // carry over. The matrix is reset first, then the two Configure calls put in the game's own
  // rules; the other order would wipe them.
  void SetUp() override {
    eng::Random::Global().Seed(7);
    eng::Physics::ResetLayerCollisionMatrix();
    ConfigureShavingPhysicsLayers();
    ConfigureCreamPhysicsLayers();
    engine.SetScene(std::make_unique<eng::Scene>("shaving-play"));
    script = &engine.System<eng::InputSystem>().Scripted();
  }
  eng::Scene& scene() { return *engine.activeScene(); }
  // The razor, one piece from `t` and the level's feedback.
  void Build(const eng::Template& t) {
    {
      // The razor and the reactions must exist before WirePiece is handed them, and the fog before
      // CreateReactions takes it, so this block comes before the piece.
      eng::Scene::BuildScope build(scene());
      razor = CreateRazor(scene(), Vec3(0.f, 0.f, kPieceZ - 3.5f));
      GameObject* cam = scene().CreateObject("Main Camera");
      cam->SetTag("MainCamera");
      auto* camera = cam->AddComponent<eng::Camera>();
      fog = CreateFog(scene(), *camera);
      reactions = CreateReactions(scene(), fog);
    }
    piece = scene().Instantiate(t, Vec3(0.f, 0.f, kPieceZ), eng::Identity());
    WirePiece(*piece, {nullptr, razor, reactions});
    cream = piece->GetComponent<Leg>()->GetCreamManager();
    engine.Step(40);  // the leg appears and its hairs pop in
    // The baselines are taken after those 40 steps, not at instantiation, so the tests compare
    // against the field as it stands when the run begins.
    startBalls = static_cast<int>(cream->balls.size());
    startHairs = cream->hairCount;
  }
  // The point is the same for press and lift, so the held flag is the only thing the tests vary.
  void SetHeld(bool held) { script->SetPointer(held, {270.f, 480.f}); }
  // Runs until the razor is past the end of the piece, recording the highest fill.
  void RunAcrossPiece(float extra = 1.5f) {
    // The loop stops after 2000 steps even if the razor is stuck, and the assertion then reports
    // it instead of the test hanging. A failed ASSERT leaves only this helper, not the calling
    // test.
    razor->SetActive(true);
    const float endZ = kPieceZ + kLegEndZ + extra;
    for (int i = 0; i < 2000 && razor->transform().position().z < endZ; ++i) {
      engine.Step();
      maxFill = std::max(maxFill, razor->fillValue);
      // Latched: a message that has shrunk away again by the end of the run still counts as seen.
      if (reactions->message->localScale().x > 0.01f) messageSeen = true;
    }
    ASSERT_GE(razor->transform().position().z, endZ) << "the razor never got past the leg";
  }
  int ActiveBalls() const {
    int n = 0;
    for (auto& b : cream->balls)
      if (b && b->activeSelf()) ++n;
    return n;
  }
  // Reads the scales as they are now, with no latch like messageSeen, so call it straight after
  // the run, before further steps.
  bool PositiveShowing() const {
    for (eng::Transform* t : reactions->positives)
      if (t->localScale().x > 0.01f) return true;
    return false;
  }

  // The raw pointers below borrow objects of this engine and its scene. They are null until SetUp
  // and Build fill them, so a test calls Build first.
  eng::Engine engine;
  eng::ScriptedInput* script = nullptr;
  Razor* razor = nullptr;
  FogController* fog = nullptr;
  ReactionsManager* reactions = nullptr;
  GameObject* piece = nullptr;
  CreamManager* cream = nullptr;
  int startBalls = 0, startHairs = 0;
  float maxFill = 0.f;
  bool messageSeen = false;
};

TEST_F(ShavingPlayTest, PressedAcrossALegShavesItAndTheEndIsPraised) {
  Build(LegLongTemplate);
  // Minimum counts for the ratios below to mean something: with no hairs or a handful of balls
  // they would prove little.
  ASSERT_GT(startBalls, 20);
  ASSERT_GT(startHairs, 3);
  SetHeld(true);
  RunAcrossPiece();
  EXPECT_GT(maxFill, 0.3f);
  // More than a quarter of the balls must have been touched, by whole-number division: of 21
  // balls, more than 5.
  EXPECT_GT(razor->collidedIDs.size(), static_cast<size_t>(startBalls / 4));
  // Fewer than half the hairs may remain: of 9, at most 4, since 4 * 2 = 8 is below 9.
  EXPECT_LT(cream->RemainingHairs() * 2, startHairs);
  EXPECT_TRUE(PositiveShowing());
  EXPECT_TRUE(fog->rainbow);
  EXPECT_EQ(reactions->negativeCount, 0);
  // Touched balls shrink and are switched off within three seconds, and leave the field's list.
  engine.Step(175);
  // With 21 balls the list must drop below 21 - 5 = 16, so at least 6 have left it.
  EXPECT_LT(static_cast<int>(cream->balls.size()), startBalls - startBalls / 4);
  // Instance ids are compared, not pointers, so the check does not need a touched ball to be alive
  // still.
  for (int32_t id : razor->collidedIDs)
    for (auto& b : cream->balls) ASSERT_FALSE(b && b->GetInstanceID() == id && b->activeSelf());
}

TEST_F(ShavingPlayTest, LiftedAcrossALegLeavesTheHairsAndIsFrownedUpon) {
  Build(LegLongTemplate);
  SetHeld(false);
  RunAcrossPiece();
  EXPECT_EQ(maxFill, 0.f);
  EXPECT_TRUE(razor->collidedIDs.empty());
  EXPECT_EQ(cream->RemainingHairs(), startHairs);
  EXPECT_EQ(reactions->negativeCount, 1);
  EXPECT_TRUE(reactions->negativeOn);
  EXPECT_FALSE(fog->rainbow);
  EXPECT_FALSE(PositiveShowing());
  EXPECT_FALSE(messageSeen);
}

TEST_F(ShavingPlayTest, TouchingAHazardHurtsOnceWithTheMessage) {
  Build(LegStripsTemplate);
  std::vector<Obstacle*> hazards;
  piece->GetComponentsInChildren<Obstacle>(hazards);
  ASSERT_FALSE(hazards.empty());
  // The far edge of the first listed hazard. The run stops half a unit past it, not at the end of
  // the piece, and a count of 1 there means the lasting contact was punished once.
  const float hazardEnd = hazards.front()->GetComponent<eng::Collider>()->bounds().max().z;
  SetHeld(true);
  razor->SetActive(true);
  for (int i = 0; i < 1000 && razor->transform().position().z < hazardEnd + 0.5f; ++i) {
    engine.Step();
    if (reactions->message->localScale().x > 0.01f) messageSeen = true;
  }
  EXPECT_TRUE(hazards.front()->triggered);
  EXPECT_EQ(reactions->negativeCount, 1);
  EXPECT_TRUE(messageSeen);
  EXPECT_TRUE(reactions->negativeOn);
}

// Uses the real scene instead of the fixture: AutoPlayer works the scripted pointer, and the test
// only steps the engine and watches.
TEST(ShavingSceneTest, TheScriptedPlayerShavesEveryLegAndLiftsOverEveryHazard) {
  eng::Random::Global().Seed(11);
  eng::Physics::ResetLayerCollisionMatrix();
  eng::Engine engine;
  auto& input = engine.System<eng::InputSystem>();
  auto& player = engine.System<AutoPlayer>();
  player.Use(&input.Scripted());
  engine.RegisterScene(kShavingScene, BuildShavingScene);
  eng::Scene& scene = engine.LoadScene(kShavingScene);
  Razor* razor = scene.FindObjectOfType<Razor>();
  ASSERT_NE(razor, nullptr);
  EXPECT_TRUE(razor->active);
  auto* reactions = scene.FindObjectOfType<ReactionsManager>();
  ASSERT_NE(reactions, nullptr);
  std::vector<Obstacle*> hazards = scene.FindObjectsOfType<Obstacle>();
  ASSERT_FALSE(hazards.empty());
  int presses = 0;
  razor->RazorDown.Add(&presses, [&presses] { ++presses; });
  // The far end of the third piece plus one unit. With the default first place 1 and spacing 11,
  // that piece stands at 1 + 2 * 11 = 23.
  const float endZ = Tuning().course.shavingFirstPieceZ +
                     2.f * Tuning().course.shavingPieceSpacing + kLegEndZ + 1.f;
  float maxFill = 0.f;
  for (int i = 0; i < 4000 && razor->transform().position().z < endZ; ++i) {
    engine.Step();
    maxFill = std::max(maxFill, razor->fillValue);
  }
  ASSERT_GE(razor->transform().position().z, endZ);
  for (Obstacle* h : hazards) EXPECT_FALSE(h->triggered);
  EXPECT_EQ(reactions->negativeCount, 0);
  EXPECT_GE(presses, 3);  // lifted between the pieces and over the hazards
  EXPECT_GT(maxFill, 0.5f);
  // Each field is judged by itself, so one well-shaved leg cannot make up for another. A field
  // without hairs would fail, as 0 is not below 0.
  for (CreamManager* c : scene.FindObjectsOfType<CreamManager>())
    EXPECT_LT(c->RemainingHairs() * 2, c->hairCount);
}

}  // namespace
}  // namespace game
