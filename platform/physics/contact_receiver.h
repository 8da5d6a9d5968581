// ContactReceiver: the interface a component also derives from to hear about contacts of the
// object it sits on (or of the rigid body's colliders when it sits on the body's object).
// Collision: what a solid contact tells each side. Depends on core maths only.
#pragma once

#include "platform/core/math.h"

namespace eng {

class GameObject;
class Collider;
class Rigidbody;

struct Collision {
  GameObject* gameObject = nullptr;  // the other collider's object
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's rigid body, null for a static one
  Collider* thisCollider = nullptr;  // the receiver's own collider that touched
  Vec3 point{0.f};                   // a contact point in world space
  Vec3 normal{0.f};            // unit normal, pointing from the other collider toward this one
  Vec3 relativeVelocity{0.f};  // the other body's velocity minus this one's
  int layer() const;           // the other object's layer
};

// Callbacks run on the main thread right after the physics step that found the change, exits
// first, then begins, each pair once per begin and once per end. A pair that ends because one side
// was disabled, deactivated or destroyed reports no exit. Only components that are active and
// enabled at the moment of the call hear about it.
class ContactReceiver {
 public:
  virtual ~ContactReceiver() = default;
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace eng
