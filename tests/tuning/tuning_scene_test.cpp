// A tuning folder with edited values changes the scenes the game builds, with no rebuild: the
// razor's speed and the pieces' places in the shaving scene, the course's spacing and a leg's
// field in the level; a refused folder builds them with the built-in values.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/level/level_generator.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/registry.h"
#include "game/scenes/shaving_scene.h"
#include "game/shaving/cream_generator.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning_watch.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/storage.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "tests/tuning/tuning_test_support.h"

namespace game {
namespace {

// Builds real scenes in an engine of its own. A test edits the folder, has the watch read it into
// the game-wide tuning values, and only then loads a scene, because the expected values are
// checked on freshly built objects.
class TunedScene : public ::testing::Test {
 protected:
  // The data folder, the global random generator and the collision matrix are shared by the whole
  // process, so each test sets them itself and does not depend on what ran before. Scenes are
  // loaded by name, so they are registered first.
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    eng::Storage::SetDataDir(data / "data");
    eng::Random::Global().Seed(3);
    eng::Physics::ResetLayerCollisionMatrix();
    RegisterScenes(engine);
  }
  void TearDown() override {
    // The tuning values outlive the fixture; left edited, they would reach the next test.
    MutableTuning() = DefaultTuning();
    eng::Storage::SetDataDir("");
  }
  eng::Scene& Load(const char* name) { return engine.LoadScene(name); }
  std::vector<float> LegZs() {
    std::vector<float> z;
    for (Leg* leg : engine.activeScene()->FindObjectsOfType<Leg>(true))
      z.push_back(leg->transform().position().z);
    // Sorted so that callers can compare positions without relying on the order in which the scene
    // returns its legs.
    std::sort(z.begin(), z.end());
    return z;
  }

  test::TuningDir dir;
  testutil::TempDir data;
  eng::LogCapture log;
  TuningWatch watch;
  // Declared last and so destroyed first, while the temporary folders and the log capture still
  // exist.
  eng::Engine engine;
};

TEST_F(TunedScene, AnEditedRazorSpeedAndPieceSpacingChangeTheShavingScene) {
  ASSERT_TRUE(watch.Start(dir.path()));
  Load(kShavingScene);
  Razor* razor = engine.activeScene()->FindObjectOfType<Razor>(true);
  ASSERT_TRUE(razor);
  EXPECT_EQ(razor->speed, 10.f);
  // Three pieces from z 1 at the default spacing of 11: 1, 12, 23. With 14 below they stand at 1,
  // 15, 29.
  EXPECT_EQ(LegZs(), (std::vector<float>{1.f, 12.f, 23.f}));

  dir.Set("razor.speed", "20");
  dir.Set("razor.headBoxSize", "[1.5, 0.3, 0.4]");
  dir.Set("course.shavingPieceSpacing", "14");
  // Reads the folder at once, without waiting for a poll.
  ASSERT_TRUE(watch.Reload());
  Load(kShavingScene);
  // Looked up again, because the scene was loaded anew and the earlier pointer belongs to the one
  // before.
  razor = engine.activeScene()->FindObjectOfType<Razor>(true);
  ASSERT_TRUE(razor);
  EXPECT_EQ(razor->speed, 20.f);
  EXPECT_EQ(razor->rotationSpeed, 1.2f);  // untouched
  EXPECT_EQ(razor->gameObject().GetComponent<eng::BoxCollider>()->size().x, 1.5f);
  EXPECT_EQ(LegZs(), (std::vector<float>{1.f, 15.f, 29.f}));
}

TEST_F(TunedScene, TheCourseSpacingAndALegFieldChangeTheLevel) {
  // Equal ends leave the random spacing one possible value, so the gap is exactly 20 whatever is
  // drawn. Both keys are needed: a minimum of 20 above the default maximum of 12 would get the
  // file refused.
  dir.Set("course.legSpacingMin", "20");
  dir.Set("course.legSpacingMax", "20");
  // All three kinds of piece get the same size, so the check holds whichever kinds the generator
  // picks.
  dir.Set("pieces.long.zSize", "7");
  dir.Set("pieces.strips.zSize", "7");
  dir.Set("pieces.wide.zSize", "7");
  ASSERT_TRUE(watch.Start(dir.path()));
  Load(kLevelScene);
  engine.Frame(1.f / 60.f);  // the generator lays its first two pieces in Start
  const std::vector<float> z = LegZs();
  ASSERT_EQ(z.size(), 2u);
  EXPECT_EQ(z[1] - z[0], 20.f);
  for (CreamGenerator* g : engine.activeScene()->FindObjectsOfType<CreamGenerator>(true))
    EXPECT_EQ(g->zSize, 7);
}

TEST_F(TunedScene, TheBucketsWallsSplashAndTheSparklesAndReactionsFollowTheFiles) {
  dir.Set("water.wallThickness", "0.3");
  dir.Set("water.splashDrag", "1.5");
  dir.Set("razor.shimmerSizeMax", "0.2");
  dir.Set("ui.awesomeColor", "[0.5, 0.25, 1, 1]");
  ASSERT_TRUE(watch.Start(dir.path()));
  eng::Scene& scene = Load(kBucketScene);
  eng::GameObject* wall = scene.Find("WallLeft");
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->transform().localScale().x, 0.3f);
  eng::GameObject* splash = scene.Find("Splash");
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->GetComponent<eng::ParticleSystem>()->drag, 1.5f);
  EXPECT_EQ(splash->GetComponent<eng::ParticleSystem>()->gravityModifier, 0.7f);  // untouched
  Razor* razor = scene.FindObjectOfType<Razor>(true);
  // One condition for both pointers: the shimmer is looked at only if the razor was found.
  ASSERT_TRUE(razor && razor->shimmer);
  EXPECT_EQ(razor->shimmer->startSizeMax, 0.2f);
  eng::GameObject* awesome = scene.Find("Awesome");
  ASSERT_TRUE(awesome);
  EXPECT_EQ(awesome->GetComponent<eng::Image>()->color, eng::Color(0.5f, 0.25f, 1.f, 1.f));
}

TEST_F(TunedScene, ARefusedFileBuildsWithItsBuiltInValuesAndNamesTheKey) {
  dir.Set("razor.speed", "20");
  // A good edit in the file about to be refused. If it were applied, the pieces would start at 3
  // and stand at 3, 14, 25.
  dir.Set("course.shavingFirstPieceZ", "3");
  dir.Set("course.shavingPieceSpacing", "0");
  // False because one file was refused, although razor.json was read and its speed of 20 applies.
  // This is the first load, so the refused file falls back to the built-in values.
  EXPECT_FALSE(watch.Start(dir.path()));
  EXPECT_TRUE(log.Contains("course.shavingPieceSpacing", eng::LogLevel::Error));
  EXPECT_TRUE(log.Contains("course.json refused, its built-in values apply", eng::LogLevel::Error));
  Load(kShavingScene);
  EXPECT_EQ(engine.activeScene()->FindObjectOfType<Razor>(true)->speed, 20.f);
  EXPECT_EQ(LegZs(), (std::vector<float>{1.f, 12.f, 23.f}));
}

}  // namespace
}  // namespace game
