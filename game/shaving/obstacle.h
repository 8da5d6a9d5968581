// Obstacle: a hazard on a leg piece, a trigger collider. The first time the razor (a collider
// tagged "Razor") enters it, it hurts the leg ("Ouch") and calls for a negative reaction with the
// warning message. Depends on physics contacts, Leg and ReactionsManager.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"

namespace game {

class Leg;

class Obstacle : public eng::Component, public eng::ContactReceiver {
 public:
  bool triggered = false;  // the razor has already touched this hazard
  eng::Ref<Leg> leg;       // set in the template

  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
