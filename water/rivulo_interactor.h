// RivuloInteractor: makes a body count for water surfaces. Measures the body's world linear and
// angular velocity, from its physics-driven rigid body or from the change of its transform between
// two measurements, optionally smoothing the linear one, and reports the point it turns about.
// Switches off non-convex mesh colliders on its object when created. Depends on core and physics.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class Rigidbody;
}

namespace water {

class RivuloInteractor : public eng::Component {
 public:
  bool speedDampening = false;
  float speedDampValue = 0.f;  // 0..1: higher changes the velocity more slowly
  bool showVelocities = false;

  eng::Vec3 LinearVelocity() const { return linearVelocity_; }
  eng::Vec3 AngularVelocity() const { return angularVelocity_; }
  eng::Vec3 CenterOfMass() const;

  // Takes a new measurement; one from the transform covers the motion since the last one.
  void UpdateVelocities();
  // Looks up the rigid body again (after it was added, removed or made kinematic).
  void UpdateRigidBodyStatus();
  bool usesRigidBodyNow() const { return usesRigidBody_; }

  void FixedUpdate();

 protected:
  void Awake() override;

 private:
  eng::Vec3 linearVelocity_{0.f};
  eng::Vec3 angularVelocity_{0.f};
  eng::Vec3 lastPosition_{0.f};
  eng::Quat lastRotation_{1.f, 0.f, 0.f, 0.f};
  eng::Ref<eng::Rigidbody> rb_;
  bool usesRigidBody_ = false;
};

}  // namespace water
