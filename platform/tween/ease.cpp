/*
 * Turns normalised time into eased progress with closed-form curves and keeps no state.
 * EvaluateEase settles the ends first, so the formulas see only t strictly between 0 and 1. The
 * In, Out and InOut forms of a family reuse one basic shape, shifted, mirrored or halved, and only
 * the Back cases read `s`.
 */
#include "platform/tween/ease.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.f * kPi;

// Four parabolas of equal steepness, each meeting the next at 1. Since d * d equals n, the first
// gives 7.5625 / 7.5625 = 1 at t = 1 / d; the second dips to 0.75 at 1.5 / d and is back at 0.25 +
// 0.75 = 1 at 2 / d.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.f / d) return n * t * t;
  if (t < 2.f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InBounce(float t) { return 1.f - OutBounce(1.f - t); }

}  // namespace

float EvaluateEase(Ease ease, float t, float s) {
  // Exact ends: a finished tween lands on its end value, an unstarted one on its start value.
  if (!(t > 0.f)) return 0.f;
  // A NaN fails the comparison above as well and gives 0, so it does not reach the formulas.
  if (t >= 1.f) return 1.f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1.f);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2.f);
    case Ease::InOutQuad:
      // Doubling t puts the halves in 0 to 1 and 1 to 2. For t = 0.75 it becomes 1.5, then 0.5,
      // and the result is -0.5 * (0.5 * -1.5 - 1) = 0.875.
      t *= 2.f;
      if (t < 1.f) return 0.5f * t * t;
      t -= 1.f;
      return -0.5f * (t * (t - 2.f) - 1.f);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      t -= 1.f;
      return t * t * t + 1.f;
    case Ease::InOutCubic:
      t *= 2.f;
      if (t < 1.f) return 0.5f * t * t * t;
      t -= 2.f;
      return 0.5f * (t * t * t + 2.f);
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      t -= 1.f;
      return -(t * t * t * t - 1.f);
    case Ease::InOutQuart:
      t *= 2.f;
      if (t < 1.f) return 0.5f * t * t * t * t;
      t -= 2.f;
      return -0.5f * (t * t * t * t - 2.f);
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      t -= 1.f;
      return t * t * t * t * t + 1.f;
    case Ease::InOutQuint:
      t *= 2.f;
      if (t < 1.f) return 0.5f * t * t * t * t * t;
      t -= 2.f;
      return 0.5f * (t * t * t * t * t + 2.f);
    case Ease::InExpo:
      return std::pow(2.f, 10.f * (t - 1.f));
    case Ease::OutExpo:
      return 1.f - std::pow(2.f, -10.f * t);
    case Ease::InOutExpo:
      t *= 2.f;
      if (t < 1.f) return 0.5f * std::pow(2.f, 10.f * (t - 1.f));
      return 0.5f * (2.f - std::pow(2.f, -10.f * (t - 1.f)));
    case Ease::InCirc:
      return 1.f - std::sqrt(1.f - t * t);
    case Ease::OutCirc:
      t -= 1.f;
      return std::sqrt(1.f - t * t);
    case Ease::InOutCirc:
      t *= 2.f;
      if (t < 1.f) return -0.5f * (std::sqrt(1.f - t * t) - 1.f);
      t -= 2.f;
      return 0.5f * (std::sqrt(1.f - t * t) + 1.f);
    case Ease::InBack:
      // Negative while t < s / (s + 1), about 0.63 for the default overshoot: the value first
      // pulls back behind its start.
      return t * t * ((s + 1.f) * t - s);
    case Ease::OutBack:
      t -= 1.f;
      return t * t * ((s + 1.f) * t + s) + 1.f;
    case Ease::InOutBack: {
      float s2 = s * 1.525f;
      t *= 2.f;
      if (t < 1.f) return 0.5f * (t * t * ((s2 + 1.f) * t - s2));
      t -= 2.f;
      return 0.5f * (t * t * ((s2 + 1.f) * t + s2) + 2.f);
    }
    case Ease::InElastic: {
      // With q a quarter of p, the sine is -1 where the shifted t is 0, so the curve arrives at 1.
      constexpr float p = 0.3f, q = p / 4.f;
      t -= 1.f;
      return -(std::pow(2.f, 10.f * t) * std::sin((t - q) * kTwoPi / p));
    }
    case Ease::OutElastic: {
      constexpr float p = 0.3f, q = p / 4.f;
      return std::pow(2.f, -10.f * t) * std::sin((t - q) * kTwoPi / p) + 1.f;
    }
    case Ease::InOutElastic: {
      constexpr float p = 0.45f, q = p / 4.f;
      t = t * 2.f - 1.f;
      if (t < 0.f) return -0.5f * std::pow(2.f, 10.f * t) * std::sin((t - q) * kTwoPi / p);
      return 0.5f * std::pow(2.f, -10.f * t) * std::sin((t - q) * kTwoPi / p) + 1.f;
    }
    case Ease::InBounce:
      return InBounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * InBounce(t * 2.f);
      return 0.5f * OutBounce(t * 2.f - 1.f) + 0.5f;
  }
  // Reached only by an Ease value outside the listed cases, which then behaves as Linear.
  return t;
}

}  // namespace eng
