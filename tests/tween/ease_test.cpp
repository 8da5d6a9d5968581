// Every standard ease against its textbook closed form (written independently of the library's
// Penner-style code), plus a few literal values and the exact end points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/tween/ease.h"

namespace eng {
namespace {

// Checks EvaluateEase against a table that pairs each ease with a formula in double precision. The
// first test walks the whole table at sample points, and the second reuses it to pin the ends
// exactly. The last two call the library directly with literal numbers, so they still hold if a
// formula in the table is mistaken. The constants below feed the Back and Elastic rows.
constexpr double kPi = 3.14159265358979323846;
// c3 = c1 + 1 makes InBack land on 1, since at x = 1 it is c3 - c1. c2 is the larger overshoot
// that only InOutBack uses.
constexpr double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1.0;
// Angular steps of the elastic sine: with x * 10 inside, c4 gives a period of 0.3 in x; with 20 *
// x, c5 gives 0.225.
constexpr double c4 = 2.0 * kPi / 3.0, c5 = 2.0 * kPi / 4.5;

// Four parabolas of the same steepness, each shifted to its own low point; neighbours meet at 1.
// For x = 0.5 the second applies: 7.5625 * (0.5 - 0.5454...)² + 0.75 = 0.765625. InBounce and
// InOutBounce are mirrored or halved from this one.
double OutBounce(double x) {
  const double n1 = 7.5625, d1 = 2.75;
  if (x < 1 / d1) return n1 * x * x;
  if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
  if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
  return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
}

struct EaseCase {
  Ease ease;
  const char* name;
  std::function<double(double)> f;
};

// Built once on the first call and shared by reference, so the tests must treat it as read-only.
const std::vector<EaseCase>& Cases() {
  using std::pow, std::sin, std::cos, std::sqrt;
  static const std::vector<EaseCase> cases = {
      {Ease::Linear, "Linear", [](double x) { return x; }},
      {Ease::InSine, "InSine", [](double x) { return 1 - cos(x * kPi / 2); }},
      {Ease::OutSine, "OutSine", [](double x) { return sin(x * kPi / 2); }},
      {Ease::InOutSine, "InOutSine", [](double x) { return -(cos(kPi * x) - 1) / 2; }},
      {Ease::InQuad, "InQuad", [](double x) { return x * x; }},
      {Ease::OutQuad, "OutQuad", [](double x) { return 1 - (1 - x) * (1 - x); }},
      {Ease::InOutQuad, "InOutQuad",
       [](double x) { return x < 0.5 ? 2 * x * x : 1 - pow(-2 * x + 2, 2) / 2; }},
      {Ease::InCubic, "InCubic", [](double x) { return x * x * x; }},
      {Ease::OutCubic, "OutCubic", [](double x) { return 1 - pow(1 - x, 3); }},
      {Ease::InOutCubic, "InOutCubic",
       [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - pow(-2 * x + 2, 3) / 2; }},
      {Ease::InQuart, "InQuart", [](double x) { return pow(x, 4); }},
      {Ease::OutQuart, "OutQuart", [](double x) { return 1 - pow(1 - x, 4); }},
      {Ease::InOutQuart, "InOutQuart",
       [](double x) { return x < 0.5 ? 8 * pow(x, 4) : 1 - pow(-2 * x + 2, 4) / 2; }},
      {Ease::InQuint, "InQuint", [](double x) { return pow(x, 5); }},
      {Ease::OutQuint, "OutQuint", [](double x) { return 1 - pow(1 - x, 5); }},
      {Ease::InOutQuint, "InOutQuint",
       [](double x) { return x < 0.5 ? 16 * pow(x, 5) : 1 - pow(-2 * x + 2, 5) / 2; }},
      {Ease::InExpo, "InExpo", [](double x) { return x == 0 ? 0 : pow(2, 10 * x - 10); }},
      {Ease::OutExpo, "OutExpo", [](double x) { return x == 1 ? 1 : 1 - pow(2, -10 * x); }},
      {Ease::InOutExpo, "InOutExpo",
       [](double x) {
         // Without this the ends miss by about 0.0005, since 2^-10 / 2 is not 0; that is far
         // outside the 2e-5 tolerance.
         if (x == 0 || x == 1) return x;
         return x < 0.5 ? pow(2, 20 * x - 10) / 2 : (2 - pow(2, -20 * x + 10)) / 2;
       }},
      {Ease::InCirc, "InCirc", [](double x) { return 1 - sqrt(1 - x * x); }},
      {Ease::OutCirc, "OutCirc", [](double x) { return sqrt(1 - (x - 1) * (x - 1)); }},
      {Ease::InOutCirc, "InOutCirc",
       [](double x) {
         return x < 0.5 ? (1 - sqrt(1 - 4 * x * x)) / 2 : (sqrt(1 - pow(-2 * x + 2, 2)) + 1) / 2;
       }},
      {Ease::InBack, "InBack", [](double x) { return c3 * x * x * x - c1 * x * x; }},
      {Ease::OutBack, "OutBack",
       [](double x) { return 1 + c3 * pow(x - 1, 3) + c1 * pow(x - 1, 2); }},
      {Ease::InOutBack, "InOutBack",
       [](double x) {
         return x < 0.5 ? (pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                        : (pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
       }},
      {Ease::InElastic, "InElastic",
       [](double x) {
         // The raw formula gives about -0.0005 at x = 0, so the ends are returned directly.
         if (x == 0 || x == 1) return x;
         return -pow(2, 10 * x - 10) * sin((x * 10 - 10.75) * c4);
       }},
      {Ease::OutElastic, "OutElastic",
       [](double x) {
         // Here x = 1 is the end that needs it: the decaying sine still adds about 0.0005.
         if (x == 0 || x == 1) return x;
         return pow(2, -10 * x) * sin((x * 10 - 0.75) * c4) + 1;
       }},
      {Ease::InOutElastic, "InOutElastic",
       [](double x) {
         if (x == 0 || x == 1) return x;
         // At x = 0.5 the second branch applies: sin(-90°) / 2 + 1 = 0.5, the midpoint.
         return x < 0.5 ? -(pow(2, 20 * x - 10) * sin((20 * x - 11.125) * c5)) / 2
                        : (pow(2, -20 * x + 10) * sin((20 * x - 11.125) * c5)) / 2 + 1;
       }},
      {Ease::InBounce, "InBounce", [](double x) { return 1 - OutBounce(1 - x); }},
      {Ease::OutBounce, "OutBounce", [](double x) { return OutBounce(x); }},
      {Ease::InOutBounce, "InOutBounce",
       [](double x) {
         // Each half runs OutBounce at double speed and half height, the first one reversed.
         return x < 0.5 ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
       }},
  };
  return cases;
}

TEST(EaseTest, EveryEaseMatchesItsClosedForm) {
  // Includes both ends and the 0.5 seam of the InOut eases, and lands in all four arcs of
  // OutBounce; 0.97 reaches the last.
  const float points[] = {0.f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 0.97f, 1.f};
  // Linear plus ten families of In, Out and InOut. ASSERT stops here, so a lost row can't pass as
  // a shorter loop.
  ASSERT_EQ(Cases().size(), 31u);  // the whole standard set
  for (const EaseCase& c : Cases())
    for (float x : points)
      EXPECT_NEAR(EvaluateEase(c.ease, x), c.f(x), 2e-5) << c.name << " at " << x;
}

TEST(EaseTest, EndsAreExactAndTimeIsClamped) {
  for (const EaseCase& c : Cases()) {
    EXPECT_EQ(EvaluateEase(c.ease, 0.f), 0.f) << c.name;
    EXPECT_EQ(EvaluateEase(c.ease, 1.f), 1.f) << c.name;
    // Clamping matters most for eases that keep moving outside the range: OutBack's formula would
    // give about 1.76 at 1.5.
    EXPECT_EQ(EvaluateEase(c.ease, -0.5f), 0.f) << c.name;
    EXPECT_EQ(EvaluateEase(c.ease, 1.5f), 1.f) << c.name;
  }
}

TEST(EaseTest, LiteralValues) {
  struct Row {
    Ease ease;
    float t, value;
  };
  const Row rows[] = {
      {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots past 1 with 1.70158
      {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::OutSine, 1.f / 3.f, 0.5f},
  };
  for (const Row& r : rows) EXPECT_NEAR(EvaluateEase(r.ease, r.t), r.value, 1e-6f);
  // The overshoot parameter is honoured: no overshoot turns Back into a cubic.
  EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0.f), 0.125f, 1e-6f);
}

TEST(EaseTest, BackOvershootPeaksNearTenPercent) {
  float peak = 0.f;
  // The true peak is at x ≈ 0.58, where the curve is flat, so steps of 0.001 find it well within
  // the tolerance.
  for (int i = 0; i <= 1000; ++i) peak = std::max(peak, EvaluateEase(Ease::OutBack, i / 1000.f));
  EXPECT_NEAR(peak, 1.1f, 1e-3f);  // 1.70158 is chosen for a 10 % overshoot
}

}  // namespace
}  // namespace eng
