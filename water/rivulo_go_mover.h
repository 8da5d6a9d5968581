// RivuloGOMover: swings its object back and forth along its local axes, or turns it at a steady
// rate, each fixed step; through forces and torques when a physics-driven rigid body carries it.
// Knows nothing of the water. Depends on core and physics.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class Rigidbody;
}

namespace water {

class RivuloGOMover : public eng::Component {
 public:
  enum class MovementType : int32_t { ComeAndGoTranslation = 0, Rotation = 1 };

  MovementType movementType = MovementType::ComeAndGoTranslation;
  // "Come and Go Translation movement"
  eng::Vec3 translationSpeed{0.f};     // angular frequency per local axis, radians per second
  eng::Vec3 translationDistance{0.f};  // amplitude per local axis
  // "Rotation movement"
  eng::Vec3 rotationSpeed{0.f};  // degrees per second about each axis

  void FixedUpdate();

 protected:
  void Awake() override;

 private:
  bool isRb_ = false;
  eng::Ref<eng::Rigidbody> rb_;
};

}  // namespace water
