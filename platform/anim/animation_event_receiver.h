// AnimationEventReceiver: the interface a component implements to hear the events of the clips
// that an Animator on its own object plays ("LegAppeared", "FinishedAnimation", ...). A
// component derives both Component and this, and overrides OnAnimationEvent.
// No dependencies.
#pragma once

#include <string_view>

namespace eng {

class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  // Called once per pass of the playing clip when the playhead reaches an event's time.
  virtual void OnAnimationEvent(std::string_view name) = 0;
};

}  // namespace eng
