/*
 * Checks the layout of a cream field: where the balls stand, which carry hair, where the gap
 * between strips opens, and the three fence boxes around the field. Each layout test builds
 * parameters, seeds a generator and passes both with a start position to LayOutCream, then
 * measures the returned balls. Balls are read row by row, so index i * xSize + j is ball j of row
 * i. Random sizes and steps are checked against ranges, while sums that follow from them are
 * checked closely.
 */
#include "game/shaving/cream_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

using eng::Vec3;

// The diameter is always 0.25, which is what the literal 0.25f in the expectations refers to. By
// default there is one strip, so no wide gap, and a hair chance of one half.
CreamLayoutParams Params(int x, int z, int strips = 1, float sep = 0.f, float hair = 0.5f) {
  CreamLayoutParams p;
  p.xSize = x;
  p.zSize = z;
  p.strips = strips;
  p.separation = sep;
  p.diameter = 0.25f;
  p.hairProbability = hair;
  return p;
}

// Rows are told apart by their z: every ball of a row shares the row's z.
std::vector<float> RowZs(const CreamLayout& l, int xSize) {
  std::vector<float> z;
  // Reads the first ball of each row, so xSize must match the layout's row length and be above
  // zero, or the loop would never advance.
  for (size_t i = 0; i < l.balls.size(); i += static_cast<size_t>(xSize))
    z.push_back(l.balls[i].position.z);
  return z;
}

TEST(CreamLayout, ShiftMovesTheGeneratorLeftByTheRowAllowance) {
  // Both results fit 1.2 * diameter * (x / 2 + 1) with an unrounded half: five balls give 3.5 and
  // so 1.05, where integer division would give 3.
  EXPECT_FLOAT_EQ(CreamShiftX(5, 0.25f), 1.2f * 0.25f * 3.5f);
  EXPECT_FLOAT_EQ(CreamShiftX(0, 1.f), 1.2f);
}

TEST(CreamLayout, BallsAdvanceAlongRowsAndRowsAlongZ) {
  eng::Random rnd(7);
  const Vec3 s(-1.f, 0.3f, 2.f);
  CreamLayout l = LayOutCream(Params(5, 4), s, rnd);
  ASSERT_EQ(l.balls.size(), 20u);
  EXPECT_EQ(l.rows, 4);
  float maxX = s.x;
  for (int i = 0; i < 4; ++i) {
    float prevRight = s.x;  // where the cursor stood after the previous ball
    for (int j = 0; j < 5; ++j) {
      const CreamBallSpot& b = l.balls[static_cast<size_t>(i * 5 + j)];
      EXPECT_GE(b.size, 0.8f * 0.25f);
      EXPECT_LE(b.size, 1.2f * 0.25f);
      // A ball's centre lies 0.7 of its own size past the cursor, and the cursor then moves a full
      // size past that centre. Two balls of size 0.25 therefore stand 0.175 + 0.25 = 0.425 apart.
      EXPECT_NEAR(b.position.x, prevRight + 0.7f * b.size, 1e-5f) << i << "," << j;
      EXPECT_FLOAT_EQ(b.position.y, s.y);
      prevRight = b.position.x + b.size;
      maxX = std::max(maxX, prevRight);
    }
  }
  EXPECT_FLOAT_EQ(l.maxX, maxX);
  std::vector<float> z = RowZs(l, 5);
  EXPECT_FLOAT_EQ(z[0], s.z);
  for (size_t i = 1; i < z.size(); ++i) {
    EXPECT_GE(z[i] - z[i - 1], 1.5f * 0.25f - 1e-5f);
    EXPECT_LE(z[i] - z[i - 1], 2.f * 0.25f + 1e-5f);
  }
}

TEST(CreamLayout, OnlyInnerBallsOfARowCarryHairs) {
  eng::Random rnd(3);
  // A hair chance of 1 takes luck out of the test, so only a ball's place in its row decides. The
  // 200 balls stay under the 256 limit, so no row is cut.
  CreamLayout l = LayOutCream(Params(5, 40, 1, 0.f, 1.f), Vec3(0.f), rnd);
  for (size_t k = 0; k < l.balls.size(); ++k) {
    const int j = static_cast<int>(k % 5);
    EXPECT_EQ(l.balls[k].hair, j >= 1 && j <= 3) << k;
    if (l.balls[k].hair) {
      EXPECT_GE(l.balls[k].hairYaw, -180);
      EXPECT_LT(l.balls[k].hairYaw, 180);
    }
  }
  // Rows of fewer than three balls have no inner ball, so no hair.
  eng::Random rnd2(3);
  // Binding the loop to the balls member keeps the whole temporary layout alive until the loop
  // ends.
  for (const CreamBallSpot& b : LayOutCream(Params(2, 30, 1, 0.f, 1.f), Vec3(0.f), rnd2).balls)
    EXPECT_FALSE(b.hair);
  eng::Random rnd3(3);
  for (const CreamBallSpot& b : LayOutCream(Params(5, 30, 1, 0.f, 0.f), Vec3(0.f), rnd3).balls)
    EXPECT_FALSE(b.hair);
}

TEST(CreamLayout, ProbabilitiesGiveRoughlyTheirShare) {
  eng::Random rnd(11);
  CreamLayout l = LayOutCream(Params(16, 16, 1, 0.f, 0.3f), Vec3(0.f), rnd);
  int layer10 = 0, hairs = 0;
  for (const CreamBallSpot& b : l.balls) {
    layer10 += b.layer10;
    hairs += b.hair;
  }
  // With 256 balls the share typically strays about 0.03 from one half, so 0.1 leaves ample room
  // while still catching a wrong chance.
  EXPECT_NEAR(layer10 / 256.f, 0.5f, 0.1f);
  EXPECT_NEAR(hairs / (16.f * 14.f), 0.3f, 0.1f);  // 14 eligible balls per row
}

struct GapCase {
  int zSize;
  float separation;
  int strips;
  int gapAfterRow;  // -1: no wide gap
};

TEST(CreamLayout, StripGapOpensAfterTheSeparationRow) {
  // The gap follows the row numbered zSize * separation, rounded down: 7 * 0.5 = 3.5 and 10 * 0.34
  // = 3.4 both give row 3. A separation of 1 gives row 6 of rows 0 to 5, so no gap opens, and
  // neither does one with a single strip.
  const GapCase cases[] = {
      {6, 0.5f, 2, 3},  {6, 0.f, 2, 0},  {6, 1.f, 2, -1},
      {6, 0.5f, 1, -1}, {7, 0.5f, 2, 3}, {10, 0.34f, 2, 3},
  };
  for (const GapCase& c : cases) {
    eng::Random rnd(5);
    CreamLayout l = LayOutCream(Params(3, c.zSize, c.strips, c.separation), Vec3(0.f), rnd);
    std::vector<float> z = RowZs(l, 3);
    ASSERT_EQ(z.size(), static_cast<size_t>(c.zSize));
    for (size_t i = 1; i < z.size(); ++i) {
      const float gap = z[i] - z[i - 1];
      const bool wide = static_cast<int>(i) - 1 == c.gapAfterRow;
      // At this diameter a wide step is 3.25 to 3.75 and an ordinary one 0.375 to 0.5, so the two
      // ranges cannot be confused.
      const float lo = wide ? 13.f * 0.25f : 1.5f * 0.25f, hi = wide ? 15.f * 0.25f : 0.5f;
      EXPECT_GE(gap, lo - 1e-5f) << "zSize " << c.zSize << " sep " << c.separation << " row " << i;
      EXPECT_LE(gap, hi + 1e-5f) << "zSize " << c.zSize << " sep " << c.separation << " row " << i;
    }
  }
}

TEST(CreamLayout, FenceWallsTheSidesAndTheNearEnd) {
  eng::Random rnd(9);
  const Vec3 s(-1.f, 0.2f, 3.f);
  const float d = 0.25f;
  CreamLayout l = LayOutCream(Params(5, 12), s, rnd);
  const float dz = d * 12.f;
  // The walls are 1 thick, so the 0.5 is half a wall: the left wall's inner face is 0.6 d = 0.15
  // left of the start.
  EXPECT_NEAR(l.left.center.x, s.x - 0.6f * d - 0.5f, 1e-5f);
  EXPECT_NEAR(l.right.center.x, l.maxX + 0.5f, 1e-5f);
  for (const CreamFenceBox* b : {&l.left, &l.right}) {
    EXPECT_FLOAT_EQ(b->center.y, s.y);
    // Here dz is 3, so the centre is 5.6 past the start and the length 16.8, which spans -2.8 to
    // 14.
    EXPECT_NEAR(b->center.z, s.z + dz / 1.5f * 2.8f, 1e-4f);
    EXPECT_NEAR(b->size.x, 1.f, 0);
    EXPECT_NEAR(b->size.y, 2.f, 0);
    EXPECT_NEAR(b->size.z, 5.6f * dz, 1e-4f);
    // From 0.93 D Z behind the first row to 4.67 D Z beyond it.
    EXPECT_NEAR(b->center.z - b->size.z / 2 - s.z, -0.9333f * dz, 1e-3f);
    EXPECT_NEAR(b->center.z + b->size.z / 2 - s.z, 4.6667f * dz, 1e-3f);
  }
  EXPECT_NEAR(l.near.center.x, (l.maxX + s.x) / 2.f, 1e-5f);
  EXPECT_NEAR(l.near.center.z, s.z - 0.8f * d - 0.5f, 1e-5f);
  EXPECT_NEAR(l.near.size.x, l.maxX - s.x, 1e-5f);
  EXPECT_EQ(l.near.size.y, 2.f);
  EXPECT_EQ(l.near.size.z, 1.f);
  // Every ball stands between the side walls and beyond the near wall.
  for (const CreamBallSpot& b : l.balls) {
    EXPECT_GT(b.position.x - b.size / 2, l.left.center.x + 0.5f);
    EXPECT_LT(b.position.x + b.size / 2, l.right.center.x - 0.5f);
    EXPECT_GT(b.position.z, l.near.center.z + 0.5f);
  }
}

TEST(CreamLayout, SameSeedSameField) {
  eng::Random a(42), b(42);
  CreamLayout la = LayOutCream(Params(6, 8, 2, 0.5f), Vec3(0.f), a);
  CreamLayout lb = LayOutCream(Params(6, 8, 2, 0.5f), Vec3(0.f), b);
  ASSERT_EQ(la.balls.size(), lb.balls.size());
  for (size_t i = 0; i < la.balls.size(); ++i) {
    EXPECT_EQ(la.balls[i].position, lb.balls[i].position);
    EXPECT_EQ(la.balls[i].hair, lb.balls[i].hair);
  }
}

TEST(CreamLayout, OversizedFieldKeepsWholeRowsWithinCapacity) {
  eng::Random rnd(1);
  CreamLayout l = LayOutCream(Params(10, 40), Vec3(0.f), rnd);
  // Only whole rows are kept: 256 / 10 gives 25 rows, and the six places left over stay empty.
  EXPECT_EQ(l.rows, 25);
  EXPECT_EQ(l.balls.size(), 250u);
  eng::Random rnd2(1);
  // A single row longer than the limit is cut to 256 balls, not dropped.
  EXPECT_EQ(LayOutCream(Params(300, 2), Vec3(0.f), rnd2).balls.size(), 256u);
  eng::Random rnd3(1);
  CreamLayout empty = LayOutCream(Params(0, 5), Vec3(1.f, 0.f, 0.f), rnd3);
  EXPECT_TRUE(empty.balls.empty());
  // With no balls the right edge stays at the start's x.
  EXPECT_EQ(empty.maxX, 1.f);
}

}  // namespace
}  // namespace game
