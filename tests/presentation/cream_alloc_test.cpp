// Binning a moving cream field into its tiles allocates nothing once warmed up. Every
// allocation of this test binary is counted.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "game/presentation/cream_tiles.h"
#include "platform/core/random.h"
#include "tests/support/alloc_counter.h"

namespace game {
namespace {

TEST(CreamAllocationTest, RebuildingTheTilesOfAMovingFieldAllocatesNothing) {
  std::vector<eng::Vec4> pos(256, eng::Vec4(0.f));
  std::vector<float> size(256, 0.2f);
  const eng::Mat4 view = glm::lookAt(eng::Vec3(0, 3, -4), eng::Vec3(0.f), eng::Vec3(0, 1, 0));
  const eng::Mat4 vp = glm::perspective(glm::radians(60.f), 540.f / 960.f, 0.3f, 100.f) * view;
  CreamTiles tiles;
  eng::Random rnd(3);
  auto frame = [&] {
    for (auto& p : pos) p = eng::Vec4(rnd.Range(-1.f, 1.f), 0.f, rnd.Range(-1.f, 1.f), 0.f);
    tiles.Build(eng::Vec3(0), pos, size, 200, 0.08f, vp, 540, 960);
  };
  for (int f = 0; f < 60; ++f) frame();  // warm up: every buffer reaches its size
  auto before = eng::test_support::AllocationCount();
  for (int f = 60; f < 180; ++f) frame();
  EXPECT_EQ(eng::test_support::AllocationCount() - before, 0u);
  EXPECT_FALSE(tiles.empty);
  EXPECT_GT(tiles.list.size(), 200u);
}

}  // namespace
}  // namespace game
