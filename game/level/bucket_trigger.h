// BucketTrigger: the passed-trigger of a water bucket. When the collider tagged "LegDestroyer"
// enters it, Passed is raised with the bucket (this object); the level generator that laid the
// bucket listens, through the wiring of its scene. Depends on physics contacts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/physics/contact_receiver.h"

namespace eng {
class GameObject;
}

namespace game {

class BucketTrigger : public eng::Component, public eng::ContactReceiver {
 public:
  eng::Event<eng::GameObject*> Passed;

  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
