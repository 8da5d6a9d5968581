// LegAnimatorHelper: sits on the animated child of a leg piece's root and passes the appear
// animation's "LegAppeared" event on to the piece's cream field, so the hairs pop in whether the
// template keys the event on the root or on this child. Depends on anim events and Leg.
#pragma once

#include <string_view>

#include "platform/anim/animation_event_receiver.h"
#include "platform/core/component.h"

namespace game {

class LegAnimatorHelper : public eng::Component, public eng::AnimationEventReceiver {
 public:
  // Finds the Leg on the parent object and makes its cream field's hairs appear.
  void LegAppeared();

  void OnAnimationEvent(std::string_view name) override;
};

}  // namespace game
