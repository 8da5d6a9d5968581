// SlidingHazard: moves its hazard (the object it is on) from side to side across the leg, by
// "legs.sliderReach" either way of its own line over "legs.sliderSeconds" a swing, keeping it on
// the leg's rounded top. Its trigger moves with it. Depends on platform/core only.
#pragma once

#include "platform/core/component.h"

namespace game {

class SlidingHazard : public eng::Component {
 public:
  // Set by the template: the hazard's line across the leg, the leg's top height and half width
  // there (the top drops toward the sides like a round limb's).
  float centreX = 0.f;
  float topY = 0.f;
  float halfWidth = 0.7f;
  float time = 0.f;  // seconds into the swing

  // Where the hazard stands `seconds` into its swing, in its parent's frame (x and y).
  float XAt(float seconds) const;
  float YAt(float x) const;

  void Update();

 protected:
  void Awake() override;
};

}  // namespace game
