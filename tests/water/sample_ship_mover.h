// SampleShipMover: a test helper, not part of the water library. Steers a boat-like rigid body
// with the arrow keys (up: thrust, down: reverse, left and right: turn) and limits its speed and
// turn rate. Its object must carry a rigid body. Depends on core, io (keys) and physics.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Rigidbody;
}

namespace water {

class SampleShipMover : public eng::Component {
 public:
  float frontThrust = 1.f;
  float backThrust = 0.5f;
  float sideTorque = 1.f;
  float maxVelocity = 6.f;  // limit of the speed and of the angular speed

  void Update();

 protected:
  void Start() override;

 private:
  eng::Ref<eng::Rigidbody> rb_;
};

}  // namespace water
