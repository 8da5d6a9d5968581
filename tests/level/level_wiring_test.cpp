// The level scene's wiring, checked on the scene the executable builds: the parts that must hear
// of one another do, with no scene search in between.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/final/leg_final.h"
#include "game/level/bucket_trigger.h"
#include "game/level/final_stage_trigger.h"
#include "game/level/level_generator.h"
#include "game/level/ui_manager.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/sound_toggle.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/registry.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/analytics.h"
#include "platform/io/storage.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/material_property_block.h"
#include "platform/ui/button.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

class LevelWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Storage::SetDataDir(dir / "data");
    eng::Random::Global().Seed(4);
    eng::Physics::ResetLayerCollisionMatrix();
    RegisterScenes(engine);
    engine.LoadScene(kLevelScene);
    engine.Step(1);  // the generator lays its first two legs
    // Found once here, by the test only.
    razor = scene().FindObjectOfType<Razor>(true);
    gen = scene().FindObjectOfType<LevelGenerator>();
    ui = scene().FindObjectOfType<UIManager>();
    reactions = scene().FindObjectOfType<ReactionsManager>();
    ASSERT_TRUE(razor && gen && ui && reactions);
  }
  void TearDown() override { eng::Storage::SetDataDir(""); }
  eng::Scene& scene() { return *engine.activeScene(); }
  std::vector<Leg*> LaidLegs() {
    std::vector<Leg*> legs;
    gen->gameObject().GetComponentsInChildren<Leg>(legs);
    return legs;
  }

  testutil::TempDir dir;
  eng::LogCapture log;
  eng::AnalyticsCapture analytics;
  eng::Engine engine;
  Razor* razor = nullptr;
  LevelGenerator* gen = nullptr;
  UIManager* ui = nullptr;
  ReactionsManager* reactions = nullptr;
};

TEST_F(LevelWiringTest, LaidPiecesFollowTheRazorReportTheirJudgementAndTheirPass) {
  EXPECT_EQ(gen->razor.get(), razor);
  std::vector<Leg*> legs = LaidLegs();
  ASSERT_EQ(legs.size(), 2u);
  for (Leg* leg : legs) EXPECT_EQ(leg->GetCreamManager()->razor.get(), razor);

  // Every hair still stands: the judgement is negative, and the reactions hear it.
  legs[0]->GetCreamManager()->RazorReachedEndOfLeg();
  EXPECT_EQ(reactions->negativeCount, 1);

  // The sweeper crossing a leg hands it to the generator, which lays the next piece, wired too.
  eng::GameObject* sweeper = scene().Find("LegDestroyer");
  ASSERT_NE(sweeper, nullptr);
  const eng::Ref<eng::GameObject> first(&legs[0]->gameObject());
  legs[0]->OnTriggerEnter(*sweeper->GetComponent<eng::Collider>());
  EXPECT_EQ(gen->count, 3);
  engine.Step(1);
  EXPECT_FALSE(first);
  legs = LaidLegs();
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[1]->GetCreamManager()->razor.get(), razor);
}

TEST_F(LevelWiringTest, TapToPlaySwitchesTheRazorOnAndTheFinalTriggerRunsTheEnding) {
  EXPECT_FALSE(razor->active);
  ui->PlayGame();
  EXPECT_TRUE(razor->active);

  auto* trigger = gen->finalPiece->GetComponent<FinalStageTrigger>();
  ASSERT_NE(trigger, nullptr);
  auto* legFinal = gen->finalPiece->GetComponentInChildren<LegFinal>();
  ASSERT_NE(legFinal, nullptr);
  EXPECT_EQ(legFinal->animator->speed, 0.f);
  const eng::Ref<Razor> alive(razor);
  trigger->OnTriggerEnter(*razor->GetComponent<eng::Collider>());
  // The wait, the camera's turn onto the piece, then the stage's intro plays.
  engine.Step(
      static_cast<int>((Tuning().course.endingWait + Tuning().camera.finalTurnSeconds) / 0.02f) +
      3);
  EXPECT_FALSE(alive);
  EXPECT_EQ(legFinal->animator->speed, 1.f);
  EXPECT_FALSE(log.Contains("", eng::LogLevel::Error));
}

// A piece laid with its parts switched off (to be switched on later) is wired all the same: its
// leg's and its bucket's passes reach the generator.
TEST_F(LevelWiringTest, PartsWiredWhileSwitchedOffStillReportTheirPass) {
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "leg" : "bucket");
    eng::GameObject* piece = scene().CreateObject("Late");
    eng::GameObject* part = scene().CreateObject("Part");
    part->transform().SetParent(&piece->transform(), false);
    part->SetActive(false);
    eng::Event<eng::GameObject*>* passed = nullptr;
    if (kind == 0)
      passed = &part->AddComponent<Leg>()->Passed;
    else
      passed = &part->AddComponent<BucketTrigger>()->Passed;
    WirePiece(*piece, {gen, razor, reactions});
    const int before = gen->count;
    const eng::Ref<eng::GameObject> alive(piece);
    passed->Raise(piece);
    EXPECT_EQ(gen->count, before + 1) << "the generator lays the next piece";
    engine.Step(1);
    EXPECT_FALSE(alive) << "and removes the passed one";
  }
}

// Tapping to play hides the start screen's sound and music buttons, as built by the level scene.
TEST_F(LevelWiringTest, TapToPlayHidesTheSoundButtons) {
  std::vector<SoundToggle*> toggles = scene().FindObjectsOfType<SoundToggle>();
  ASSERT_EQ(toggles.size(), 2u);
  for (SoundToggle* t : toggles) {
    EXPECT_TRUE(t->GetComponent<eng::Button>()->interactable);
    EXPECT_GT(t->transform().localScale().x, 0.f);
  }
  ui->PlayGame();
  engine.Step(40);
  for (SoundToggle* t : toggles) {
    EXPECT_FALSE(t->GetComponent<eng::Button>()->interactable);
    EXPECT_EQ(t->transform().localScale().x, 0.f);
  }
}

// A listener that is gone is skipped: the judgement of a field whose reactions were destroyed
// reaches nothing (the sanitizer build would catch a call into the freed manager).
TEST(LevelWiring, AListenerDestroyedBeforeTheEventIsSkipped) {
  eng::Engine engine;
  eng::Scene& s = engine.SetScene(std::make_unique<eng::Scene>("wiring"));
  eng::GameObject* field = s.CreateObject("Field");
  auto* cm = field->AddComponent<CreamManager>();
  eng::GameObject* feedback = s.CreateObject("Reactions");
  auto* reactions = feedback->AddComponent<ReactionsManager>();
  WirePiece(*field, {nullptr, nullptr, reactions});
  engine.Step(1);
  cm->RazorReachedEndOfLeg();  // no hairs stand, none were there: a negative judgement
  EXPECT_EQ(reactions->negativeCount, 1);
  s.Destroy(feedback);
  engine.Step(1);  // freed
  cm->RazorReachedEndOfLeg();
  EXPECT_EQ(cm->ShavedPoorly.Count(), 1u);
}

}  // namespace
}  // namespace game
