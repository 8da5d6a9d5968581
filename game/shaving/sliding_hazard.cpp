/*
 * Moves a hazard along a sine path over a rounded top: time gives x, x gives the height, and z
 * stays as placed. Awake places it at the starting time, before Update adds a frame.
 */
#include "game/shaving/sliding_hazard.h"

#include <algorithm>
#include <cmath>

#include "game/tuning/tuning.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace game {

namespace {
constexpr float kTwoPi = 6.2831853f;
}

float SlidingHazard::XAt(float seconds) const {
  const TuningValues::Legs& legs = Tuning().legs;
  // The floor keeps the division below finite when the tuned period is 0.
  const float period = std::max(legs.sliderSeconds, 0.01f);
  return centreX + legs.sliderReach * std::sin(kTwoPi * seconds / period);
}

float SlidingHazard::YAt(float x) const {
  // A round limb's top: it falls away by r - sqrt(r^2 - x^2) at x from the middle.
  const float r = std::max(halfWidth, 0.01f);
  // Capped at r so the root never sees a negative: x = 0.9 with r = 0.7 gives topY - 0.7.
  const float across = std::min(std::abs(x), r);
  return topY - (r - std::sqrt(r * r - across * across));
}

void SlidingHazard::Awake() {
  eng::Transform& t = transform();
  const float x = XAt(time);
  t.SetLocalPosition(eng::Vec3(x, YAt(x), t.localPosition().z));
}

void SlidingHazard::Update() {
  time += eng::Time::deltaTime();
  eng::Transform& t = transform();
  const float x = XAt(time);
  t.SetLocalPosition(eng::Vec3(x, YAt(x), t.localPosition().z));
}

}  // namespace game
