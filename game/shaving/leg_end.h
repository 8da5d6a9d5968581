// LegEnd: the trigger at the far end of a leg piece. Cream balls pushed into it shrink away and
// are switched off; the first time the razor (tag "Razor") arrives, the piece's cream field judges
// the shave. Depends on physics contacts, tween, routine and CreamManager.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"
#include "platform/routine/routine.h"

namespace eng {
class GameObject;
}

namespace game {

class CreamManager;

class LegEnd : public eng::Component, public eng::ContactReceiver {
 public:
  eng::Ref<CreamManager> creamManager;  // set in the template
  bool razorReachedEndOfLeg = false;

  static constexpr float kVanishedDrag = 0.1f;
  static constexpr float kShrinkSeconds = 0.5f;
  static constexpr float kOffDelay = 0.5f;

  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::Routine DelayDisable(eng::Ref<eng::GameObject> go, float delay);
};

}  // namespace game
