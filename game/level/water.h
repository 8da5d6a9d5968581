// Water: the passed-trigger of a water bucket. When the collider tagged "LegDestroyer" enters it,
// the scene's level generator is told the bucket (this object) has been passed. Depends on
// physics contacts and LevelGenerator.
#pragma once

#include "platform/core/component.h"
#include "platform/physics/contact_receiver.h"

namespace game {

class Water : public eng::Component, public eng::ContactReceiver {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
