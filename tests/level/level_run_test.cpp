// The level's rules (LevelRun): the rating, the reward and what the views are told, and the
// progress object the app hands to the level scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/level/level_generator.h"
#include "game/level/level_run.h"
#include "game/level/player_progress.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/presentation/reactions_manager.h"
#include "game/scenes/feedback_template.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/registry.h"
#include "game/tuning/tuning.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/io/storage.h"
#include "platform/ui/text.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

TEST(LevelRunRules, StarsFollowTheTunedThresholds) {
  const struct {
    int threeUpTo, twoUpTo, negatives, stars;
  } cases[] = {
      {2, 5, 0, 3},  {2, 5, 2, 3}, {2, 5, 3, 2}, {2, 5, 5, 2}, {2, 5, 6, 1},
      {2, 5, 40, 1}, {0, 0, 0, 3}, {0, 0, 1, 1}, {1, 3, 2, 2}, {1, 3, 4, 1},
  };
  const TuningValues saved = Tuning();
  for (const auto& c : cases) {
    MutableTuning().rules.threeStarsUpTo = c.threeUpTo;
    MutableTuning().rules.twoStarsUpTo = c.twoUpTo;
    EXPECT_EQ(LevelRun::StarsFor(c.negatives), c.stars)
        << c.negatives << " negatives, thresholds " << c.threeUpTo << "/" << c.twoUpTo;
  }
  MutableTuning() = saved;
  EXPECT_EQ(LevelRun::Reward(), 100);
}

// One run with its reactions view, wired as the level scene wires them.
class LevelRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Storage::SetDataDir(dir.path());
    eng::Random::Global().Seed(2);
    engine.SetScene(std::make_unique<eng::Scene>("run"));
    eng::Scene& s = *engine.activeScene();
    eng::Scene::BuildScope build(s);
    reactions = CreateReactions(s, nullptr);
    run = s.CreateObject("LevelRun")->AddComponent<LevelRun>();
    run->progress = &progress;
    progress.savePath = (dir / "player.dat");
    WireLevelRun(*run, reactions);
  }
  void TearDown() override {
    SaveData::Flush();
    eng::Storage::SetDataDir("");
  }
  // The pop-up of a list that is showing, or null.
  static eng::Transform* Shown(const std::vector<eng::Transform*>& list) {
    for (eng::Transform* t : list)
      if (t && t->localScale().x > 0.f) return t;
    return nullptr;
  }
  static std::string Words(eng::Transform* popup) {
    std::vector<eng::Text*> texts;
    popup->gameObject().GetComponentsInChildren<eng::Text>(texts, true);
    std::string s;
    for (eng::Text* t : texts) s += t->text + "|";
    return s;
  }

  testutil::TempDir dir;
  eng::Engine engine;
  PlayerProgress progress;
  ReactionsManager* reactions = nullptr;
  LevelRun* run = nullptr;
};

TEST_F(LevelRunTest, CountsEveryNegativeAndTheViewsShowWhatHappened) {
  run->LegShavedWell();
  EXPECT_EQ(run->positiveCount, 1);
  engine.Step(150);  // the pop is over
  run->LegShavedPoorly();
  run->HazardHit(HazardKind::Bump);
  EXPECT_EQ(run->negativeCount, 2);
  EXPECT_EQ(reactions->negativeCount, 2);
  EXPECT_EQ(run->Stars(), 3);
  run->HazardHit(HazardKind::Plaster);
  EXPECT_EQ(run->Stars(), 2);
  engine.Step(3);
  // The word that pops is the hazard's own, and its warning names it.
  const struct {
    HazardKind kind;
    const char* word;
  } kinds[] = {{HazardKind::Bump, "BUMP!"},
               {HazardKind::Slider, "SLIDER!"},
               {HazardKind::Plaster, "PLASTER!"}};
  for (const auto& k : kinds) {
    engine.Step(150);  // every earlier pop is over
    ASSERT_EQ(Shown(reactions->hazardWords), nullptr);
    run->HazardHit(k.kind);
    engine.Step(20);
    eng::Transform* word = Shown(reactions->hazardWords);
    ASSERT_NE(word, nullptr);
    EXPECT_NE(Words(word).find(k.word), std::string::npos) << Words(word);
    EXPECT_EQ(Shown(reactions->negatives), nullptr) << "a shave word over a hazard's";
    eng::Transform* warning = Shown(reactions->hazardMessages);
    ASSERT_NE(warning, nullptr);
  }
}

TEST_F(LevelRunTest, TheCollectCreditsTheRewardToTheProgressItWasHanded) {
  progress.data = PlayerData(4, 250);
  const PlayerData elsewhere = SaveData::Progress().data;
  std::vector<int> credited;
  run->RewardCredited.Add(this, [&](int coins) { credited.push_back(coins); });
  run->CollectReward();
  EXPECT_EQ(progress.data, PlayerData(4, 350));
  EXPECT_EQ(credited, std::vector<int>{100});
  if (&SaveData::Progress() != &progress) {
    EXPECT_EQ(SaveData::Progress().data, elsewhere);
  }
}

// The level scene plays the progress it is handed: the day sets the course, the start screen
// shows it, the rules credit it.
TEST(LevelSceneProgress, TheSceneReadsAndChangesTheHandedProgress) {
  testutil::TempDir dir;
  eng::Storage::SetDataDir(dir.path());
  {
    PlayerProgress progress;
    eng::Engine engine;
    RegisterScenes(engine, progress);
    engine.LoadScene(kLevelScene);
    EXPECT_EQ(&SaveData::Progress(), &progress);
    progress.data = PlayerData(7, 40);  // as if loaded from a file
    engine.Step(1);
    eng::Scene& s = *engine.activeScene();
    auto* gen = s.FindObjectOfType<LevelGenerator>();
    auto* run = s.FindObjectOfType<LevelRun>();
    ASSERT_TRUE(gen && run);
    EXPECT_EQ(gen->progress, &progress);
    EXPECT_EQ(gen->maxCount, LevelGenerator::PieceCount(7));
    EXPECT_EQ(run->progress, &progress);
    run->CollectReward();
    EXPECT_EQ(progress.data.coins, 140);
    SaveData::Flush();
    SaveData::Use(nullptr);
  }
  eng::Storage::SetDataDir("");
}

}  // namespace
}  // namespace game
