// ScreenShake: a short shake of the camera it sits on, a few pixels across and up, dying out
// over its time; nothing at all while motion is reduced (Feel). The offset is taken back before
// the next one is put on, so whatever moves the camera (the follow, the ending's tweens) keeps
// its own position. The pattern is fixed (no random draws: a seeded run stays the same).
// Depends on Feel and platform/core.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class ScreenShake : public eng::Component {
 public:
  float amplitude = 0.04f;  // world units at the start, about four pixels at play's distance
  float seconds = 0.3f;

  void Shake();
  void LateUpdate();
  bool shaking() const { return left_ > 0.f; }

 private:
  eng::Vec3 applied_{0.f};
  float left_ = 0.f;
  float phase_ = 0.f;
};

}  // namespace game
