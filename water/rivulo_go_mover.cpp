/*
 * Drives an object from FixedUpdate with either a sine swing or a steady turn. Awake decides once
 * whether a non-kinematic rigid body takes the motion as force or torque; otherwise the transform
 * is written directly.
 */
#include "water/rivulo_go_mover.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

namespace water {

void RivuloGOMover::Awake() {
  rb_ = GetComponent<eng::Rigidbody>();
  isRb_ = rb_ && !rb_->isKinematic();
}

void RivuloGOMover::FixedUpdate() {
  // isRb_ stays true if the body reference later goes null, and then neither branch moves the
  // object.
  eng::Rigidbody* body = isRb_ ? rb_.get() : nullptr;
  switch (movementType) {
    case MovementType::ComeAndGoTranslation: {
      const float t = eng::Time::time();
      // Computed from the absolute time, so rounding does not add up over steps: with distance 2
      // and speed pi/2, the offset is 2 at 1 s and 0 at 2 s.
      const eng::Vec3 o(translationDistance.x * std::sin(t * translationSpeed.x),
                        translationDistance.y * std::sin(t * translationSpeed.y),
                        translationDistance.z * std::sin(t * translationSpeed.z));
      const eng::Vec3 d = transform().TransformDirection(o);
      if (isRb_) {
        if (body) body->AddForce(d, eng::ForceMode::Force);
      } else {
        // Swings about the parent's origin, not about where the object was placed.
        transform().SetLocalPosition(d);
      }
      break;
    }
    case MovementType::Rotation: {
      const eng::Vec3 d =
          transform().TransformDirection(rotationSpeed * eng::Time::fixedDeltaTime());
      if (isRb_) {
        if (body) body->AddTorque(d, eng::ForceMode::Force);
      } else {
        transform().SetRotation(eng::Euler(d) * transform().rotation());  // about the world axes
      }
      break;
    }
  }
}

}  // namespace water
