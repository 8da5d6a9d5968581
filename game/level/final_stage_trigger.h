// FinalStageTrigger: the trigger of the final piece. The razor entering it raises RazorEntered,
// which the scene builder wires to the level generator's ending. The razor carries more than one
// collider tagged "Razor", so only the first entry counts: the ending runs once. Depends on
// physics contacts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/physics/contact_receiver.h"

namespace game {

class FinalStageTrigger : public eng::Component, public eng::ContactReceiver {
 public:
  bool triggered = false;
  eng::Event<> RazorEntered;

  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
