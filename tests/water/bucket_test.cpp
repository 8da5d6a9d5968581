// The game's water bucket: its surface starts with wave settings that pass the stability
// condition, so it never warns nor blows up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/scenes/water_bucket_template.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "water/rivulo_interactor.h"
#include "water/rivulo_surface.h"

TEST(WaterBucket, SurfaceIsStableAndStartsWithoutWarning) {
  eng::Engine engine;
  eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("bucket"));
  eng::LogCapture log;
  eng::GameObject* root = game::WaterBucketTemplate(scene);
  ASSERT_NE(root, nullptr);
  engine.Step(2);
  std::vector<water::RivuloSurface*> surfaces;
  root->GetComponentsInChildren(surfaces);
  ASSERT_EQ(surfaces.size(), 1u);
  water::RivuloSurface* s = surfaces[0];
  ASSERT_TRUE(s->Initialized());
  EXPECT_TRUE(s->CheckStabilityCondition());
  EXPECT_FALSE(log.Contains("stability condition"));
  // A push in the middle spreads and dies down instead of growing.
  s->SetHeight_FullCheck(s->ResolutionX() / 2, s->ResolutionZ() / 2, 0.2f, false);
  for (int i = 0; i < 300 * s->substeps; ++i) s->UpdateDataGrid();
  for (int x = 0; x < s->ResolutionX(); ++x)
    for (int z = 0; z < s->ResolutionZ(); ++z) {
      const float h = s->GetHeight(x, z);
      ASSERT_TRUE(std::isfinite(h));
      ASSERT_LT(std::fabs(h), 0.2f) << x << "," << z;
    }
}
