// Synchronisation: pushing what changed on the engine's side (gravity, the layer matrix,
// colliders' parents, layers, shapes and poses, bodies' poses, move requests, forces and drag)
// into Bullet before a step or a query, and writing the simulated poses back after a step.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/physics/contact_receiver.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_proxies.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_internal.h"

namespace eng {

using namespace bt;

namespace {

bool HasReceiver(const GameObject& go) {
  for (auto& c : go.components())
    if (dynamic_cast<ContactReceiver*>(c.get())) return true;
  return false;
}

}  // namespace

void PhysicsWorld::EnsureSynced() {
  if (dirty_ || matrixVersion_ != Physics::layerMatrixVersion()) Sync(0.f, false);
}

void PhysicsWorld::SyncTransforms() { Sync(0.f, false); }

void PhysicsWorld::Sync(float dt, bool forStep) {
  SyncGravity();
  SyncLayerMatrix();
  for (size_t i = colliders_.size(); i-- > 0;)
    if (i < colliders_.size()) SyncCollider(colliders_[i]);
  for (size_t i = bodies_.size(); i-- > 0;)
    if (i < bodies_.size()) SyncBody(bodies_[i], dt, forStep);
  dirty_ = false;
}

void PhysicsWorld::SyncGravity() {
  Vec3 g = Physics::gravity();
  if (g == gravity_) return;
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (Rigidbody* b : bodies_) b->proxy_->kindDirty = true;
}

// A changed matrix reaches Bullet's pair cache only through new groups and masks.
void PhysicsWorld::SyncLayerMatrix() {
  if (matrixVersion_ == Physics::layerMatrixVersion()) return;
  matrixVersion_ = Physics::layerMatrixVersion();
  for (Collider* c : colliders_)
    if (c->proxy_->object) Readd(c->proxy_->object.get(), false);
  for (Rigidbody* b : bodies_)
    if (b->proxy_->inBullet) Readd(b->proxy_->body.get(), true);
}

// Removal of a destroyed collider, re-parenting, layer, receivers, then shape and static pose.
void PhysicsWorld::SyncCollider(Collider* c) {
  if (c->gameObject().destroyed()) {
    RemoveCollider(c);
    return;
  }
  SyncParentAndLayer(c);
  SyncReceivers(c);
  SyncColliderPose(c);
}

void PhysicsWorld::SyncParentAndLayer(Collider* c) {
  GameObject& go = c->gameObject();
  if (go.transform().parent() != c->proxy_->parentAtAttach) {
    Detach(c);
    Attach(c);
  }
  ColliderProxy& p = *c->proxy_;
  int layer = go.layer();
  if (layer == p.cachedLayer) return;
  Touch(p.cachedLayer);
  Touch(layer);
  p.cachedLayer = layer;
  if (p.object) Readd(p.object.get(), false);
  if (p.body && !c->isTrigger_) p.body->proxy_->shapeDirty = true;
}

// Whether a contact of this collider can reach anyone: looked at again only when a component
// joined or left its object or its body's.
void PhysicsWorld::SyncReceivers(Collider* c) {
  ColliderProxy& p = *c->proxy_;
  GameObject& go = c->gameObject();
  size_t n = go.components().size();
  size_t nb = p.body ? p.body->gameObject().components().size() : 0;
  if (n == p.componentCount && nb == p.bodyComponentCount) return;
  p.componentCount = n;
  p.bodyComponentCount = nb;
  p.wantsContacts = HasReceiver(go) || (p.body && HasReceiver(p.body->gameObject()));
}

void PhysicsWorld::SyncColliderPose(Collider* c) {
  ColliderProxy& cp = *c->proxy_;
  // A pose is read only when the transform may have moved since the last sync: everything
  // below compares it with what that sync left, so an unmoved one changes nothing.
  const uint64_t stamp = c->transform().changeStamp();
  if (!cp.shapeDirty && stamp == cp.poseStamp) {
    SettleStatic(c);
    return;
  }
  cp.poseStamp = stamp;
  ColliderPose p = c->pose();
  if (cp.shapeDirty || p.scale != cp.builtScale) {
    RebuildShape(c, p.scale);
    return;
  }
  if (cp.object && !cp.body && (p.position != cp.lastPosition || p.rotation != cp.lastRotation) &&
      FinitePose(p.position, p.rotation)) {
    cp.object->setWorldTransform(Pose(p.position + p.rotation * cp.centerOffset, p.rotation));
    world_->updateSingleAabb(cp.object.get());
    Touch(cp.cachedLayer);
    cp.object->forceActivationState(ACTIVE_TAG);
    cp.lastPosition = p.position;
    cp.lastRotation = p.rotation;
    cp.movedThisStep = true;
  } else {
    SettleStatic(c);
  }
}

void PhysicsWorld::RebuildShape(Collider* c, Vec3 scale) {
  ColliderProxy& cp = *c->proxy_;
  std::unique_ptr<btCollisionShape> old = std::move(cp.shape);
  cp.shape = c->BuildShape(scale, cp.centerOffset);
  cp.builtScale = scale;
  cp.shapeDirty = false;
  Touch(cp.cachedLayer);
  if (cp.body && !c->isTrigger_) {
    cp.body->proxy_->shapeDirty = true;
    RebuildBody(cp.body);  // before the old shape goes
  } else {
    if (cp.object) {
      RemoveFromBullet(cp.object.get(), false);
      cp.object.reset();
    }
    BuildStandalone(c);
  }
}

// A static collider moved by its transform is awake for the step after the move only.
void PhysicsWorld::SettleStatic(Collider* c) {
  ColliderProxy& cp = *c->proxy_;
  if (cp.movedThisStep && cp.object && !cp.body) {
    cp.object->forceActivationState(ISLAND_SLEEPING);
    cp.movedThisStep = false;
  }
}

// Removal of a destroyed body, shape, kind, teleport, and for a step its move requests, forces
// and drag; then its triggers.
void PhysicsWorld::SyncBody(Rigidbody* b, float dt, bool forStep) {
  if (b->gameObject().destroyed()) {
    RemoveBody(b);
    return;
  }
  BodyProxy& bp = *b->proxy_;
  if (bp.shapeDirty || !bp.body) RebuildBody(b);
  if (bp.kindDirty) ApplyBodyKind(b);
  SyncBodyPose(b);
  const Vec3 pos = bp.syncedPosition;
  const Quat rot = bp.syncedRotation;
  Vec3 targetPos = pos;
  Quat targetRot = rot;
  if (forStep) {
    ApplyMoveRequests(b, targetPos, targetRot);
    ApplyForces(b);
    ApplyDrag(b, dt);
  }
  SyncTriggers(b, pos, rot, targetPos, targetRot);
}

// A transform moved from outside the simulation teleports the body there.
void PhysicsWorld::SyncBodyPose(Rigidbody* b) {
  BodyProxy& bp = *b->proxy_;
  Transform& tr = b->transform();
  const uint64_t stamp = tr.changeStamp();
  if (stamp != bp.poseStamp) {
    bp.poseStamp = stamp;
    bp.syncedPosition = tr.position();
    bp.syncedRotation = tr.rotation();
  }
  const Vec3 pos = bp.syncedPosition;
  const Quat rot = bp.syncedRotation;
  if ((pos == bp.lastPosition && rot == bp.lastRotation) || !FinitePose(pos, rot)) return;
  btRigidBody* r = bp.body.get();
  btTransform t = Pose(pos + rot * b->com_, rot);
  r->setWorldTransform(t);
  r->setInterpolationWorldTransform(t);
  if (b->kinematic_) {
    r->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    r->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  }
  r->activate(true);
  world_->updateSingleAabb(r);
  TouchBody(b);
  bp.lastPosition = pos;
  bp.lastRotation = rot;
}

void PhysicsWorld::ApplyMoveRequests(Rigidbody* b, Vec3& targetPos, Quat& targetRot) {
  if (!b->hasMovePosition_ && !b->hasMoveRotation_) return;
  BodyProxy& bp = *b->proxy_;
  btRigidBody* r = bp.body.get();
  if (b->hasMovePosition_) targetPos = b->movePosition_;
  if (b->hasMoveRotation_) targetRot = Unit(b->moveRotation_);
  btTransform t = Pose(targetPos + targetRot * b->com_, targetRot);
  r->setWorldTransform(t);  // kinematic: Bullet derives the velocity that gets it there
  TouchBody(b);
  if (!b->kinematic_) {
    r->setInterpolationWorldTransform(t);
    b->hasMovePosition_ = b->hasMoveRotation_ = false;
    Transform& tr = b->transform();
    tr.SetPositionAndRotation(targetPos, targetRot);
    bp.lastPosition = tr.position();
    bp.lastRotation = tr.rotation();
  }
  r->activate(true);
}

void PhysicsWorld::ApplyForces(Rigidbody* b) {
  if (!b->kinematic_) {
    btRigidBody* r = b->proxy_->body.get();
    if (b->force_ != Vec3(0.f)) r->applyCentralForce(ToBt(b->force_));
    if (b->torque_ != Vec3(0.f)) r->applyTorque(ToBt(b->torque_));
    if (b->impulse_ != Vec3(0.f)) r->applyCentralImpulse(ToBt(b->impulse_));
    if (b->angularImpulse_ != Vec3(0.f)) r->applyTorqueImpulse(ToBt(b->angularImpulse_));
    if (b->force_ != Vec3(0.f) || b->torque_ != Vec3(0.f) || b->impulse_ != Vec3(0.f) ||
        b->angularImpulse_ != Vec3(0.f))
      r->activate(true);
  }
  b->force_ = b->torque_ = b->impulse_ = b->angularImpulse_ = Vec3(0.f);
}

void PhysicsWorld::ApplyDrag(Rigidbody* b, float dt) {
  BodyProxy& bp = *b->proxy_;
  float lin = std::max(0.f, b->drag_), ang = std::max(0.f, b->angularDrag_);
  if (dt == bp.dampingDt && lin == bp.dampingDrag && ang == bp.dampingAngular) return;
  // Per step the velocity is divided by (1 + dt * drag); Bullet multiplies by (1 - d)^dt.
  auto toBullet = [dt](float drag) {
    return dt > 0.f ? 1.f - std::pow(1.f + dt * drag, -1.f / dt) : 0.f;
  };
  bp.body->setDamping(toBullet(lin), toBullet(ang));
  bp.dampingDt = dt;
  bp.dampingDrag = lin;
  bp.dampingAngular = ang;
}

// Triggers follow the body (at its target when it is driven there).
void PhysicsWorld::SyncTriggers(Rigidbody* b, Vec3 pos, Quat rot, Vec3 targetPos, Quat targetRot) {
  BodyProxy& bp = *b->proxy_;
  if (bp.triggers.empty()) return;
  btRigidBody* r = bp.body.get();
  Quat inv = glm::inverse(rot);
  for (Collider* t : bp.triggers) {
    ColliderProxy& tp = *t->proxy_;
    if (!tp.object) continue;
    ColliderPose p = t->pose();
    Vec3 relPos = inv * (p.position + p.rotation * tp.centerOffset - pos);
    Quat relRot = inv * p.rotation;
    tp.object->setWorldTransform(Pose(targetPos + targetRot * relPos, targetRot * relRot));
    tp.object->forceActivationState(r->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    world_->updateSingleAabb(tp.object.get());
    Touch(tp.cachedLayer);
  }
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody* b : bodies_) {
    btRigidBody* r = b->proxy_->body.get();
    if (!r) continue;
    Transform& tr = b->transform();
    if (b->kinematic_) {
      if (!b->hasMovePosition_ && !b->hasMoveRotation_) continue;
      Vec3 p = b->hasMovePosition_ ? b->movePosition_ : b->proxy_->lastPosition;
      Quat q = b->hasMoveRotation_ ? Unit(b->moveRotation_) : b->proxy_->lastRotation;
      b->hasMovePosition_ = b->hasMoveRotation_ = false;
      tr.SetPositionAndRotation(p, q);
    } else {
      if (!r->isActive()) continue;
      const btTransform& t = r->getWorldTransform();
      Quat q = glm::normalize(ToQuat(t.getRotation()));
      Vec3 p = ToVec(t.getOrigin()) - q * b->com_;
      // An awake body that did not move this step: writing the same pose over the transform
      // this world wrote last would leave it exactly as it is.
      if (tr.changeStamp() == b->proxy_->writtenStamp && p == b->proxy_->writtenPosition &&
          q == b->proxy_->writtenRotation)
        continue;
      TouchBody(b);
      tr.SetPositionAndRotation(p, q);
      b->proxy_->writtenStamp = tr.changeStamp();
      b->proxy_->writtenPosition = p;
      b->proxy_->writtenRotation = q;
    }
    b->proxy_->lastPosition = tr.position();
    b->proxy_->lastRotation = tr.rotation();
  }
}

}  // namespace eng
