// The level scene as the executable runs it, headless, on real physics: the scripted player taps
// the start screen and shaves; the course is extended as pieces are passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "game/final/auto_waxer.h"
#include "game/final/leg_final.h"
#include "game/level/auto_starter.h"
#include "game/level/bucket_trigger.h"
#include "game/level/collection_store.h"
#include "game/level/level_generator.h"
#include "game/level/player_data_file.h"
#include "game/level/razor_catalogue.h"
#include "game/level/razor_shop.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/presentation/progress_bar.h"
#include "game/presentation/unlock_bar.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "game/shaving/razor_paint.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/analytics.h"
#include "platform/io/input_system.h"
#include "platform/io/storage.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/io/temp_dir.h"
#include "water/rivulo_interactor.h"
#include "water/rivulo_surface.h"

namespace game {
namespace {

class LevelSceneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Storage::SetDataDir(dir / "data");
    eng::Random::Global().Seed(11);
    // The matrix is reached without an engine, so a new engine alone would not undo what an
    // earlier test set.
    eng::Physics::ResetLayerCollisionMatrix();
    auto& input = engine.System<eng::InputSystem>();
    // All three helpers feed the same scripted input, each for its own part of the level.
    engine.System<AutoPlayer>().Use(&input.Scripted());
    engine.System<AutoStarter>().Use(&input.Scripted());
    engine.System<AutoWaxer>().Use(&input.Scripted());
    RegisterScenes(engine);
  }
  void TearDown() override { eng::Storage::SetDataDir(""); }

  eng::Scene& scene() { return *engine.activeScene(); }
  // A held frame (the game waiting for a save) takes no time here; the app's loop gives the
  // writer a moment the same way.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (engine.holding()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine.Frame(1.f / 60.f);
    }
  }

  // Members are destroyed in reverse order: the engine goes first, while the captures and the
  // directory still exist.
  testutil::TempDir dir;
  eng::LogCapture log;
  eng::AnalyticsCapture analytics;
  eng::Engine engine;
};

TEST_F(LevelSceneRun, TheAutoplayTapsToPlayAndShavesPastSeveralPieces) {
  SaveData::data() = PlayerData(3, 120);  // replaced by the file the scene loads
  engine.LoadScene(kLevelScene);
  auto* ui = scene().FindObjectOfType<UIManager>();
  auto* gen = scene().FindObjectOfType<LevelGenerator>();
  Razor* razor = scene().FindObjectOfType<Razor>(true);
  ASSERT_TRUE(ui && gen && razor);
  Frames(2);
  // A fresh store: level 0, four pieces, two of them laid.
  EXPECT_EQ(ui->levelText->text, "LEVEL 0");
  EXPECT_EQ(ui->coinsText->text, "0");
  EXPECT_EQ(gen->count, 2);
  EXPECT_EQ(gen->maxCount, 4);
  ASSERT_EQ(analytics.events().size(), 1u);
  EXPECT_EQ(analytics.events()[0].name, "level-started");
  EXPECT_EQ(analytics.events()[0].level, "0");
  EXPECT_FALSE(razor->active);

  // The start screen waits for its tap.
  Frames(30);
  EXPECT_FALSE(razor->active);
  Frames(60);
  ASSERT_TRUE(razor->active) << "the scripted finger never started the level";
  EXPECT_FALSE(ui->tapToPlayBtn->interactable);
  Frames(40);
  EXPECT_NEAR(ui->levelText->transform().localScale().x, 0.f, 1e-4f);

  std::set<eng::InstanceId> legsSeen;
  const float startZ = razor->transform().position().z;
  for (int i = 0; i < 60 * 60 && gen->count < gen->maxCount; ++i) {
    Frames(1);
    for (Leg* leg : scene().FindObjectsOfType<Leg>()) legsSeen.insert(leg->GetInstanceID());
  }
  EXPECT_EQ(gen->count, gen->maxCount) << "the course was not extended to its end";
  EXPECT_GE(legsSeen.size(), 4u);
  EXPECT_GT(razor->transform().position().z, startZ + 20.f);
  // Passed pieces are gone: never more than the piece being played and the next one (and the
  // one being destroyed this frame).
  EXPECT_LE(scene().FindObjectsOfType<Leg>().size(), 3u);

  // On to the final piece: the razor enters it, the camera turns onto it and its intro plays.
  eng::GameObject* finalPiece = gen->finalPiece.get();
  ASSERT_NE(finalPiece, nullptr);
  EXPECT_EQ(finalPiece->transform().position(), eng::Vec3(0.f, -2.84f, gen->lastPos.z));
  auto* legFinal = finalPiece->transform().GetChild(0)->gameObject().GetComponent<LegFinal>();
  ASSERT_NE(legFinal, nullptr);
  const eng::Ref<Razor> body(razor);
  for (int i = 0; i < 60 * 30 && body; ++i) Frames(1);
  ASSERT_FALSE(body) << "the razor never reached the final piece";
  EXPECT_EQ(legFinal->animator->speed, 0.f);
  Frames(150);  // 2.5 s in all since the ending began
  EXPECT_EQ(legFinal->animator->speed, 1.f);
  eng::Camera* cam = eng::Camera::main();
  EXPECT_NEAR(glm::length(cam->transform().position() -
                          (finalPiece->transform().position() + eng::Vec3(1.33f, 4.44f, 7.51f))),
              0.f, 1e-3f);
  EXPECT_FALSE(log.Contains("", eng::LogLevel::Error));
}

TEST_F(LevelSceneRun, ALongerLevelRinsesTheRazorInAWaterBucket) {
  // WriteBytes creates no directories, and the file must be there before the scene loads it.
  eng::Storage::CreateDirectories(dir / "data");
  testutil::WriteBytes(dir / "data/player.dat", PlayerDataFile::Encode(PlayerData(6, 30)));
  engine.LoadScene(kLevelScene);
  auto* gen = scene().FindObjectOfType<LevelGenerator>();
  Razor* razor = scene().FindObjectOfType<Razor>(true);
  Frames(2);
  EXPECT_EQ(scene().FindObjectOfType<UIManager>()->levelText->text, "LEVEL 6");
  EXPECT_EQ(gen->maxCount, 12);

  // These flags stay set once true, since the bucket and its water may be gone again when the loop
  // ends.
  bool sawBucket = false, rinsed = false, ripples = false;
  float fillAtBucket = 0.f;
  for (int i = 0; i < 60 * 120 && gen->count < gen->maxCount; ++i) {
    Frames(1);
    sawBucket = sawBucket || scene().FindObjectOfType<BucketTrigger>() != nullptr;
    // 0 doubles as "not recorded yet", so this keeps the first nonzero fill seen while watering
    // and later buckets do not replace it.
    if (razor->watering && fillAtBucket == 0.f) fillAtBucket = razor->fillValue;
    // Counts only if the razor came in more than half full and drops below 0.1 while still
    // watering: 0.8 falling to 0.05 is a rinse, but an entry at 0.3 never is.
    if (razor->watering && fillAtBucket > 0.5f && razor->fillValue < 0.1f) rinsed = true;
    if (const auto* w = scene().FindObjectOfType<water::RivuloSurface>())
      ripples = ripples || w->IsAwake();
  }
  EXPECT_EQ(gen->count, 12);
  EXPECT_TRUE(sawBucket) << "a full razor never met a bucket in twelve pieces";
  EXPECT_TRUE(rinsed) << "the foam did not drain in the bucket (fill on entry " << fillAtBucket
                      << ")";
  EXPECT_TRUE(ripples) << "the razor passed the bucket without stirring its water";
  EXPECT_FALSE(log.Contains("", eng::LogLevel::Error));
}

TEST_F(LevelSceneRun, AWholeLevelIsWonCollectedAndTheNextOneStarts) {
  engine.LoadScene(kLevelScene);
  auto* gen = scene().FindObjectOfType<LevelGenerator>();
  // Until the win panel reloads the scene (the generator goes with it).
  const eng::Ref<LevelGenerator> alive(gen);
  bool confetti = false;
  // At most 5400 frames, 90 seconds of game time.
  for (int i = 0; i < 60 * 90 && alive; ++i) {
    Frames(1);
    // Checked again because the frame just run may have reloaded the scene and destroyed the
    // generator.
    if (alive && alive->confetti && alive->confetti->isPlaying()) confetti = true;
  }
  ASSERT_FALSE(alive) << "the level was never won and collected";
  EXPECT_TRUE(confetti);
  // The fresh scene is the next level, with the reward, and the file holds both.
  Frames(2);
  // Looked up anew, since the objects of the first scene went with the reload.
  auto* ui = scene().FindObjectOfType<UIManager>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->levelText->text, "LEVEL 1");
  EXPECT_EQ(ui->coinsText->text, "100");
  SaveData::Flush();
  // Bytes that Decode refuses give an empty result, which fails this comparison as well.
  EXPECT_EQ(PlayerDataFile::Decode(testutil::ReadBytes(dir / "data/player.dat")),
            PlayerData(1, 100));
  // The reload must not leave a second store beside the first.
  EXPECT_EQ(scene().FindObjectsOfType<SaveData>(true).size(), 1u);
  // The capture belongs to the fixture, so it holds the events of both scenes in order.
  ASSERT_EQ(analytics.events().size(), 3u);
  EXPECT_EQ(analytics.events()[1].name, "level-finished");
  EXPECT_EQ(analytics.events()[1].level, "0");
  EXPECT_EQ(analytics.events()[2].name, "level-started");
  EXPECT_EQ(analytics.events()[2].level, "1");
  EXPECT_FALSE(log.Contains("", eng::LogLevel::Error));
}

// From level 3 the start screen has a shop: the scripted player buys the mint razor and the razor
// wears it; play shows the level bar, which fills; the win panel's unlock bar counts the stars.
TEST_F(LevelSceneRun, OnLevelThreeTheShopTheLevelBarAndTheUnlockBarShow) {
  std::filesystem::create_directories(dir / "data");
  testutil::WriteBytes(dir / "data/player.dat", PlayerDataFile::Encode(PlayerData(3, 300)));
  engine.LoadScene(kLevelScene);
  Frames(2);
  ProgressBar* bar = nullptr;
  for (ProgressBar* b : scene().FindObjectsOfType<ProgressBar>(true))
    if (b->transform().parent() && b->transform().parent()->gameObject().name() == "LevelBar")
      bar = b;
  ASSERT_NE(bar, nullptr);
  eng::GameObject* levelBar = &bar->transform().parent()->gameObject();
  EXPECT_FALSE(levelBar->activeSelf()) << "hidden on the start screen";
  auto* shop = scene().FindObjectOfType<RazorShop>(true);
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->openButton->gameObject().activeSelf());
  auto* paint = scene().FindObjectOfType<RazorPaint>(true);
  ASSERT_NE(paint, nullptr);
  const eng::Color classic = paint->handle->color();
  const eng::Ref<LevelGenerator> alive(scene().FindObjectOfType<LevelGenerator>());
  auto* ui = scene().FindObjectOfType<UIManager>();
  ASSERT_NE(ui, nullptr);
  ASSERT_EQ(ui->coinsText->text, "300");
  // The shop's three taps, a second apart, then the tap to play.
  float filled = 0.f;
  bool unlockShown = false, boughtSeen = false;
  std::string unlockCount;
  for (int i = 0; i < 60 * 120 && alive; ++i) {
    Frames(1);
    if (!alive) break;  // the next level's scene: what was held here is gone
    if (!boughtSeen && CollectionStore::Game().Owns(RazorCatalogue::Find("mint"))) {
      boughtSeen = true;
      EXPECT_TRUE(shop->IsOpen());
      EXPECT_EQ(ui->coinsText->text, "0") << "the start screen's balance, behind the shop";
    }
    if (levelBar->activeSelf()) filled = std::max(filled, bar->fraction());
    if (auto* u = scene().FindObjectOfType<UnlockBar>(); u && !unlockShown) {
      unlockShown = true;
      unlockCount = u->count->text;
    }
    if (i == 60 * 6) {
      EXPECT_TRUE(CollectionStore::Game().Owns(RazorCatalogue::Find("mint")));
      EXPECT_NE(paint->handle->color(), classic) << "the razor wears the mint skin";
      EXPECT_FALSE(shop->openButton->gameObject().activeSelf()) << "gone with the start screen";
      EXPECT_TRUE(levelBar->activeSelf());
    }
  }
  ASSERT_FALSE(alive) << "the level was never won and collected";
  EXPECT_GT(filled, 0.5f);
  EXPECT_TRUE(unlockShown);
  EXPECT_EQ(unlockCount.substr(unlockCount.find('/')), "/ 6");
  SaveData::Flush();
  const auto record = PlayerDataFile::Decode(testutil::ReadBytes(dir / "data/player.dat"));
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, PlayerData(4, 100));
}

// The write hook runs in the writer's thread once a file is in place; holding it there is a disk
// that takes its time.
std::atomic<bool> g_holdWrites{false};
void HoldingHook(const std::string&) {
  while (g_holdWrites.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
struct SlowDisk {
  SlowDisk() {
    g_holdWrites = true;
    eng::Storage::SetWriteHook(&HoldingHook);
  }
  ~SlowDisk() {
    g_holdWrites = false;
    SaveData::Flush();
    eng::Storage::SetWriteHook(nullptr);
  }
};

// However slow the disk, the game never shows a later state than the file holds: the new
// balance and the next level wait (the frames go on, still, with "Saving..." once it runs long)
// until the win and its coins are on disk.
TEST_F(LevelSceneRun, TheNewBalanceAndTheNextLevelWaitUntilTheyAreOnDisk) {
  engine.LoadScene(kLevelScene);
  auto* gen = scene().FindObjectOfType<LevelGenerator>();
  const eng::Ref<LevelGenerator> alive(gen);
  std::optional<SlowDisk> slow;
  for (int i = 0; i < 60 * 90 && alive && !slow; ++i) {
    Frames(1);
    if (alive && alive->confetti && alive->confetti->isPlaying()) slow.emplace();
  }
  ASSERT_TRUE(slow) << "the level was never won";
  WinPanel* panel = scene().FindObjectOfType<WinPanel>(true);
  ASSERT_NE(panel, nullptr);
  for (int i = 0; i < 60 * 30 && !engine.holding(); ++i) Frames(1);
  ASSERT_TRUE(engine.holding()) << "the reward was never collected, or nothing waited for it";
  Frames(400);  // at least 0.4 s of waiting
  EXPECT_TRUE(alive) << "the next level started before its save was on disk";
  ASSERT_TRUE(panel->coinsText);
  EXPECT_EQ(panel->coinsText->text, "0") << "the new balance showed before it was on disk";
  ASSERT_TRUE(panel->savingText);
  EXPECT_TRUE(panel->savingText->activeSelf()) << "a long wait showed nothing";
  g_holdWrites = false;
  for (int i = 0; i < 60 * 30 && alive; ++i) Frames(1);
  ASSERT_FALSE(alive);
  // The moment the next level is there, the file holds it: no Flush.
  EXPECT_EQ(PlayerDataFile::Decode(testutil::ReadBytes(dir / "data/player.dat")),
            PlayerData(1, 100));
  Frames(2);
  auto* ui = scene().FindObjectOfType<UIManager>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->levelText->text, "LEVEL 1");
  EXPECT_FALSE(log.Contains("", eng::LogLevel::Error));
}

}  // namespace
}  // namespace game
