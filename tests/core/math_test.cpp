/*
 * Checks rotation, interpolation, curves and the random generator against values worked out by
 * hand. Rotation results are compared within a tolerance because they pass through float
 * trigonometry. Random ranges are sampled many times, since one draw proves little about a bound.
 */
#include <gtest/gtest.h>

#include "platform/core/curve.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace eng {
namespace {

TEST(Math, EulerAppliesZThenXThenY) {
  // z=90 turns +X to +Y; then x=90 turns +Y to +Z; then y=90 turns +Z to +X.
  Vec3 v = Euler(90, 90, 90) * Vec3(1, 0, 0);
  EXPECT_NEAR(v.x, 1, 1e-5);
  EXPECT_NEAR(v.y, 0, 1e-5);
  EXPECT_NEAR(v.z, 0, 1e-5);
  Vec3 e = EulerAngles(Euler(-20, 30, 10));
  // -20 degrees comes back as 340, the same turn.
  EXPECT_NEAR(e.x, 340, 1e-3);
  EXPECT_NEAR(e.y, 30, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST(Math, LerpsClampT) {
  EXPECT_EQ(Lerp(2.f, 4.f, 1.5f), 4.f);
  EXPECT_EQ(Lerp(2.f, 4.f, -1.f), 2.f);
  Quat q = RLerp(Identity(), Euler(0, 90, 0), 2.f);
  EXPECT_NEAR(Angle(q, Euler(0, 90, 0)), 0, 1e-2);
  // A positive turn about +Y takes +Z to +X, so going from +X to +Z is negative.
  EXPECT_NEAR(SignedAngle(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)), -90, 1e-4);
}

TEST(Curve, HermiteBetweenKeysAndHeldBeyond) {
  AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 2);
  EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(3), 4);
  AnimationCurve flat{{0, 0, 0, 0}, {1, 1, 0, 0}};
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);  // smoothstep midpoint
  // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125.
  EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6);
}

TEST(Random, RangesKeepTheirBounds) {
  Random r(42);
  bool sawLow = false;
  for (int i = 0; i < 10000; ++i) {
    int k = r.Range(0, 3);
    ASSERT_GE(k, 0);
    // The integer range leaves out its upper bound; the float range may reach it.
    ASSERT_LT(k, 3);
    float f = r.Range(1.f, 2.f);
    ASSERT_GE(f, 1.f);
    ASSERT_LE(f, 2.f);
    sawLow |= k == 0;
  }
  EXPECT_TRUE(sawLow);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.Range(5, 5), 5);
  Random a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
}

}  // namespace
}  // namespace eng
