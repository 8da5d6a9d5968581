/*
 * Checks the wax mesh on its own, then a whole run of the final scene driven by scripted input.
 * The first test blends the mesh at its two extremes and compares each vertex with the leg's
 * surface. The second steps an engine frame by frame, latching which phases it saw, until the
 * stage object is replaced; it then checks the saved coins and day and the state of the
 * replacement.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/final/auto_waxer.h"
#include "game/final/leg_final.h"
#include "game/level/auto_starter.h"
#include "game/level/save_data.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/final_piece_mesh.h"
#include "game/scenes/final_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "tests/io/temp_dir.h"

namespace {

TEST(FinalPieceMesh, TheWaxSpreadsToBothEndsAndHugsTheLeg) {
  const game::WaxShape shape;
  const auto mesh = game::MakeWaxMesh(shape);
  ASSERT_EQ(mesh->blendShapeCount(), 3);
  EXPECT_EQ(mesh->GetBlendShapeIndex("SpreadForward"), game::LegFinal::kShapeForward);
  EXPECT_EQ(mesh->GetBlendShapeIndex("SpreadBack"), game::LegFinal::kShapeBack);
  // Vertices are stored relative to the skin point at the wax's centre, so this height and centreZ
  // are added back before comparing with the leg.
  const float base = game::LegSurfaceY(0.f, shape.centreZ);
  for (const float w : {0.f, 100.f}) {
    std::vector<eng::Vec3> p, n;
    // The first shape stays at 0 while the two spreads move together, so the wax grows evenly to
    // both sides.
    const float weights[3] = {0.f, w, w};
    mesh->ApplyBlendShapes(weights, p, n);
    float lo = 1e9f, hi = -1e9f;
    for (const eng::Vec3& v : p) {
      const eng::Vec3 leg =
          v + eng::Vec3(0.f, base, shape.centreZ);  // the mesh's frame is the leg's
      lo = std::min(lo, leg.z);
      hi = std::max(hi, leg.z);
      // On the skin, never below it and never more than the wax's thickness above it.
      const float skin = game::LegSurfaceY(leg.x, leg.z);
      EXPECT_GE(leg.y, skin - 1e-4f);
      EXPECT_LE(leg.y, skin + shape.thickness + 0.01f);
    }
    // At weight 0 the ends lie one puddle from centreZ, at 100 one length.
    const float reach = w > 0.f ? shape.length : shape.puddle;
    EXPECT_NEAR(lo, shape.centreZ - reach, 1e-4f);
    EXPECT_NEAR(hi, shape.centreZ + reach, 1e-4f);
  }
}

// The "final" scene, played by the scripted finger alone: the intro, the spreading, the peel, the
// win panel, the collect button and the reload into a fresh stage.
TEST(FinalScene, TheScriptedWaxerPlaysItFromTheIntroToTheReload) {
  testutil::TempDir dir;
  eng::LogCapture log;
  eng::Screen::SetSize(540, 960);
  eng::Storage::SetDataDir(dir.path());
  {
    eng::Engine engine;
    auto& script = engine.System<eng::InputSystem>().Scripted();
    engine.System<game::AutoWaxer>().Use(&script);
    engine.System<game::AutoStarter>().Use(&script);
    engine.RegisterScene(game::kFinalScene, game::BuildFinalScene);
    engine.LoadScene(game::kFinalScene);
    // The closing checks count from these values: 30 coins becoming 130 means the run paid 100,
    // and day 4 must stay 4.
    game::SaveData::data() = game::PlayerData(4, 30);
    const game::LegFinal* first = engine.activeScene()->FindObjectOfType<game::LegFinal>();
    ASSERT_NE(first, nullptr);
    // The id is kept by value because the reload destroys the object behind the pointer.
    const eng::InstanceId firstId = first->GetInstanceID();
    bool spread = false, peeled = false, panel = false;
    int frames = 0;
    // The cap is 1000 steps, 20 s at 0.02 s each; only a run that never reloads reaches it.
    for (; frames < 50 * 20; ++frames) {
      engine.Step(1);
      const auto* f = engine.activeScene()->FindObjectOfType<game::LegFinal>();
      if (!f || f->GetInstanceID() != firstId) break;  // reloaded
      if (f->peel) spread = true;
      if (f->peel && !f->active) peeled = true;
      if (engine.activeScene()->FindObjectOfType<game::WinPanel>()) panel = true;
    }
    EXPECT_TRUE(spread);
    EXPECT_TRUE(peeled);
    EXPECT_TRUE(panel);
    ASSERT_LT(frames, 50 * 20) << "the scene was never reloaded";
    EXPECT_EQ(game::SaveData::data().coins, 130);
    EXPECT_EQ(game::SaveData::data().currentDay, 4);  // no level generator here: no day completed
    // The fresh stage waits for its intro again.
    engine.Step(1);
    const auto* fresh = engine.activeScene()->FindObjectOfType<game::LegFinal>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->active);
    EXPECT_FALSE(fresh->peel);
  }
  // The data directory is global, so it is put back for later tests, after the inner block has
  // destroyed the engine.
  eng::Storage::SetDataDir("");
}

}  // namespace
