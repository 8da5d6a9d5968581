/*
 * Holds a body's settings, velocities and pending requests for its PhysicsWorld. Enabling joins
 * the world, which keeps its own state behind proxy_. Settings are stored here and flagged on the
 * proxy for a later rebuild, and forces and moves wait in fields for the next step, while velocity
 * changes, waking and sleeping act on the Bullet body at once. With no Bullet body, the velocity
 * and pose getters fall back to the fields or the transform.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/bullet_util.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_proxies.h"
#include "platform/physics/physics_world.h"

namespace eng {

using bt::ToBt;
using bt::ToVec;

namespace {

// A NaN or infinity handed to Bullet spreads through the broadphase; such requests are refused.
bool Finite(Vec3 v, const char* what) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
  Log::Error(std::string("Rigidbody: ignored a non-finite ") + what);
  return false;
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // Leaving the world clears proxy_, so whichever of disable, destroy and destruction comes first
  // does the removal and the later ones skip it.
  if (proxy_) proxy_->world->RemoveBody(this);
}

void Rigidbody::OnEnable() { scene().System<PhysicsWorld>().AddBody(this); }

void Rigidbody::OnDisable() {
  if (proxy_) proxy_->world->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (proxy_) proxy_->world->RemoveBody(this);
}

// Out of a world there is nothing to rebuild: joining builds the body afresh.
void Rigidbody::MarkDirty(bool shape, bool kind) {
  if (!proxy_) return;
  if (shape) proxy_->shapeDirty = true;
  if (kind) proxy_->kindDirty = true;
  // Only a shape change marks the world itself as out of sync; a kind change waits on the proxy.
  if (shape) proxy_->world->dirty_ = true;
}

void Rigidbody::SetMass(float m) {
  // NaN fails this comparison, so it becomes 1e-7 as well.
  mass_ = m > 1e-7f ? m : 1e-7f;
  MarkDirty(true, false);  // inertia follows the mass
}

void Rigidbody::SetDrag(float d) { drag_ = d; }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = d; }

void Rigidbody::SetIsKinematic(bool value) {
  if (kinematic_ == value) return;
  kinematic_ = value;
  if (!proxy_) return;
  proxy_->kindDirty = true;
  // A non-convex mesh is only usable while kinematic.
  for (Collider* c : proxy_->solids)
    if (dynamic_cast<MeshCollider*>(c)) {
      c->proxy_->shapeDirty = true;
      proxy_->world->dirty_ = true;
    }
  if (btRigidBody* body = proxy_->body.get()) {
    proxy_->world->ApplyBodyKind(this);
    if (value) {
      // Frozen where it stands: no velocity carried over into the kinematic motion.
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      // Bullet derives a kinematic body's velocity from the gap between this transform and the
      // current one, so a stale value here would show up as motion.
      body->setInterpolationWorldTransform(body->getWorldTransform());
    }
  }
}

void Rigidbody::SetUseGravity(bool value) {
  useGravity_ = value;
  MarkDirty(false, true);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  mode_ = m;
  MarkDirty(false, true);
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* r = bulletBody();
  return r ? ToVec(r->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (!Finite(v, "velocity")) return;
  velocity_ = v;
  // Bullet does not move a sleeping body, so the new velocity needs the wake-up to take effect. A
  // kinematic body only records the value in the field.
  if (btRigidBody* r = bulletBody(); r && !kinematic_) {
    r->setLinearVelocity(ToBt(v));
    r->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* r = bulletBody();
  return r ? ToVec(r->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!Finite(w, "angular velocity")) return;
  angularVelocity_ = w;
  if (btRigidBody* r = bulletBody(); r && !kinematic_) {
    r->setAngularVelocity(ToBt(w));
    r->activate(true);
  }
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (!Finite(f, "force")) return;
  switch (mode) {
    case ForceMode::Force:
      force_ += f;
      break;
    case ForceMode::Acceleration:
      // Converted with the mass of this moment: at mass 2 an acceleration of 3 adds a force of 6,
      // and a later SetMass does not rescale it.
      force_ += f * mass_;
      break;
    case ForceMode::Impulse:
      impulse_ += f;
      break;
    case ForceMode::VelocityChange:
      impulse_ += f * mass_;
      break;
  }
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (!Finite(t, "torque")) return;
  switch (mode) {
    case ForceMode::Force:
      torque_ += t;
      break;
    case ForceMode::Impulse:
      angularImpulse_ += t;
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Scale by the world inertia tensor so the angular rate changes by exactly t (per second).
      Vec3 w = t;
      if (btRigidBody* body = bulletBody()) {
        btMatrix3x3 inv = body->getInvInertiaTensorWorld();
        btVector3 r = inv.inverse() * ToBt(t);
        w = ToVec(r);
      }
      if (mode == ForceMode::Acceleration)
        torque_ += w;
      else
        angularImpulse_ += w;
      break;
    }
  }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
  // The spin adds its cross product with the offset from the centre of mass: a spin of (0, 0, 2)
  // at offset (1, 0, 0) adds (0, 2, 0).
  return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass());
}

Vec3 Rigidbody::centerOfMass() const { return com_; }

void Rigidbody::SetCenterOfMass(Vec3 local) {
  com_ = local;
  comSet_ = true;
  MarkDirty(true, false);
}

void Rigidbody::ResetCenterOfMass() {
  comSet_ = false;
  MarkDirty(true, false);
}

Vec3 Rigidbody::worldCenterOfMass() const { return position() + rotation() * com_; }

btRigidBody* Rigidbody::bulletBody() const { return proxy_ ? proxy_->body.get() : nullptr; }

Vec3 Rigidbody::position() const {
  return bulletBody() ? proxy_->lastPosition : transform().position();
}
Quat Rigidbody::rotation() const {
  return bulletBody() ? proxy_->lastRotation : transform().rotation();
}

void Rigidbody::MovePosition(Vec3 p) {
  if (!Finite(p, "position request")) return;
  // A second request before the step replaces the first; requests do not add up.
  movePosition_ = p;
  hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(Quat q) {
  float d = glm::dot(q, q);
  // The squared length d is tested along with the four components because it can overflow when
  // they do not: 1e20 is a finite float, its square is not.
  if (!Finite(Vec3(q.x, q.y, q.w), "rotation request") ||
      !Finite(Vec3(q.z, d, 0.f), "rotation request"))
    return;
  if (d < 1e-12f) {
    Log::Error("Rigidbody: ignored a zero rotation request");
    return;
  }
  moveRotation_ = q;
  hasMoveRotation_ = true;
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* r = bulletBody();
  return r && !r->isActive();
}

void Rigidbody::WakeUp() {
  if (btRigidBody* r = bulletBody()) r->activate(true);
}

void Rigidbody::Sleep() {
  if (btRigidBody* r = bulletBody()) {
    r->setLinearVelocity(btVector3(0, 0, 0));
    r->setAngularVelocity(btVector3(0, 0, 0));
    // Forced, because Bullet's plain setter ignores the change while deactivation is disabled on
    // the body.
    r->forceActivationState(ISLAND_SLEEPING);
  }
}

}  // namespace eng
