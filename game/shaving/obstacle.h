// Obstacle: a hazard on a leg piece, a trigger collider. The first time the razor (a collider
// tagged "Razor") enters it, it hurts the leg ("Ouch") and raises Hit, which the scene wires to a
// negative reaction with the warning of its kind. Depends on physics contacts and Leg.
#pragma once

#include "game/tuning/hazard_kind.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"

namespace game {

class Leg;

class Obstacle : public eng::Component, public eng::ContactReceiver {
 public:
  bool triggered = false;  // the razor has already touched this hazard
  eng::Ref<Leg> leg;       // set in the template
  HazardKind kind = HazardKind::Bump;
  eng::Event<> Hit;  // the first touch, after the leg's hurt

  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
