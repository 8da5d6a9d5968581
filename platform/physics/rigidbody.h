// Rigidbody: makes its object (and the colliders on it and below it) a rigid body of the scene's
// PhysicsWorld. Physics-driven bodies are moved by the simulation, which writes their transforms
// after every step; kinematic bodies follow their transforms, or MovePosition / MoveRotation
// requests, which they reach within the next step while pushing the free bodies in the way.
// Angular drag is kept exactly as written (games use its value as state) and damps rotation:
// each step the angular velocity is divided by (1 + dt * drag); drag does the same to velocity.
// Continuous collision detection (both continuous modes) applies to bodies whose only solid
// collider is a convex shape centred on the body; Bullet sweeps them against everything.
// A body's own colliders keep the offsets they had when it was last built (a change of scale,
// layer, parent or shape parameter rebuilds it). Depends on core and Bullet (privately).
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

class btRigidBody;

namespace eng {

class Collider;
class PhysicsWorld;
struct BodyProxy;

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float m);  // values below 1e-7 become 1e-7
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);  // stored as given; negative values damp like 0
  bool isKinematic() const { return kinematic_; }
  void SetIsKinematic(bool value);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value);
  CollisionDetectionMode collisionDetectionMode() const { return mode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);

  // World velocity of the centre of mass and angular velocity (radians per second, axis x rate).
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);

  // Forces and torques in world axes, applied during the next step, then cleared.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Velocity of the body at a world point.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // Centre of mass in the object's local frame (unscaled, rotated with the object); computed from
  // the solid colliders' volumes unless set.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  // Pose of the body's object as the simulation holds it.
  Vec3 position() const;
  Quat rotation() const;
  // Requests reached within the next step. A kinematic body moves there and pushes free bodies;
  // a physics-driven one is placed there.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();
  bool inWorld() const { return proxy_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;

  // Flags what the next sync must rebuild; nothing out of a world.
  void MarkDirty(bool shape, bool kind);
  btRigidBody* bulletBody() const;  // null out of a world or before the first sync

  BodyProxy* proxy_ = nullptr;  // the world's state for this body while it is a member

  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  CollisionDetectionMode mode_ = CollisionDetectionMode::Discrete;
  Vec3 com_{0.f};
  bool comSet_ = false;

  // Velocities kept while the body is in no world (Bullet's otherwise), and the forces and move
  // requests the next step applies.
  Vec3 velocity_{0.f};
  Vec3 angularVelocity_{0.f};
  Vec3 force_{0.f}, torque_{0.f}, impulse_{0.f}, angularImpulse_{0.f};
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  Vec3 movePosition_{0.f};
  Quat moveRotation_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace eng
