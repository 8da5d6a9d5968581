/*
 * Puts a fading offset on the transform each frame and remembers it, so that the next frame can
 * subtract exactly that much.
 */
#include "game/presentation/screen_shake.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/feel.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace game {

void ScreenShake::Shake() {
  if (Feel::ReducedMotion()) return;
  // A shake during another restarts the time without adding to it.
  left_ = seconds;
  phase_ = 0.f;
}

void ScreenShake::LateUpdate() {
  if (left_ <= 0.f && applied_ == eng::Vec3(0.f)) return;
  eng::Transform& t = transform();
  eng::Vec3 p = t.position() - applied_;
  applied_ = eng::Vec3(0.f);
  if (left_ > 0.f) {
    const float dt = eng::Time::deltaTime();
    left_ -= dt;
    phase_ += dt;
    // With 0.15 of 0.3 seconds left the fade is 0.5; once time runs out it is 0, leaving no offset
    // behind.
    const float fade = std::max(left_, 0.f) / seconds;
    const float a = amplitude * fade;
    // Two incommensurate wobbles, so it reads as a jolt rather than a sway.
    const float x = std::sin(phase_ * 71.f) * a;
    const float y = std::sin(phase_ * 53.f + 1.3f) * a * 0.7f;
    applied_ = t.right() * x + t.up() * y;
  }
  t.SetPosition(p + applied_);
}

}  // namespace game
