// Easing functions for tweens: the standard set by name (Linear; Sine, Quad, Cubic, Quart, Quint,
// Expo, Circ, Back, Elastic, Bounce in In/Out/InOut forms). Depends on nothing but <cmath>.
//
// Every ease maps normalised time t in [0, 1] to progress with f(0) = 0 and f(1) = 1 exactly;
// t outside [0, 1] is clamped. Back eases overshoot by `overshoot` (default 1.70158); Elastic uses
// amplitude 1 and period 0.3 (0.45 for InOut).
#pragma once

namespace eng {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

constexpr float kDefaultOvershoot = 1.70158f;

float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot);

}  // namespace eng
