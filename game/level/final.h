// Final: the trigger of the final piece. The razor entering it starts the level's ending
// (LevelGenerator::Final). The razor carries more than one collider tagged "Razor", so only the
// first entry counts: the ending runs once. Depends on physics contacts and LevelGenerator.
#pragma once

#include "platform/core/component.h"
#include "platform/physics/contact_receiver.h"

namespace game {

class Final : public eng::Component, public eng::ContactReceiver {
 public:
  bool triggered = false;

  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
