/*
 * Measures how fast an object moves and turns, and stores the result for callers to read. Awake
 * takes the first reference pose and picks the source: a non-kinematic rigid body, or else the
 * pose change between UpdateVelocities calls. CenterOfMass follows the same choice.
 */
#include "water/rivulo_interactor.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/debug_lines.h"
#include "water/rivulo_utils.h"

namespace water {

void RivuloInteractor::Awake() {
  lastPosition_ = transform().position();
  lastRotation_ = transform().rotation();
  UpdateRigidBodyStatus();
  std::vector<eng::MeshCollider*> meshes;
  gameObject().GetComponents(meshes);
  for (eng::MeshCollider* m : meshes) {
    if (m->convex()) continue;
    m->SetEnabled(false);
    eng::Log::Error("Rivulo - (" + gameObject().name() +
                    ") has a mesh collider that is not convex. Mesh colliders are slow in "
                    "contact, but it will slow down any Rivulo surface it touches even more. "
                    "Disabled!");
  }
}

void RivuloInteractor::UpdateRigidBodyStatus() {
  rb_ = GetComponent<eng::Rigidbody>();
  usesRigidBody_ = rb_ && !rb_->isKinematic();
}

void RivuloInteractor::UpdateVelocities() {
  const eng::Vec3 old = linearVelocity_;
  eng::Rigidbody* body = rb_.get();
  if (usesRigidBody_ && body) {
    linearVelocity_ = body->velocity();
    angularVelocity_ = body->angularVelocity();
  } else {
    // The pose change is divided by one fixed step, so the result is a speed only with one call
    // per step: 0.1 units in 0.02 s gives 5 per second, and a second call in the same step gives
    // 0.
    const float dt = eng::Time::fixedDeltaTime();
    const eng::Vec3 p = transform().position();
    linearVelocity_ = eng::Vec3((p.x - lastPosition_.x) / dt, (p.y - lastPosition_.y) / dt,
                                (p.z - lastPosition_.z) / dt);
    lastPosition_ = p;
    const eng::Quat r = transform().rotation();
    angularVelocity_ = RivuloUtils::GetAngularVelocity(lastRotation_, r);
    lastRotation_ = r;
  }
  if (speedDampening) {
    // With speedDampValue 0.75, f is 0.25: going from 0 to a measured 8 gives 2, then 3.5 on the
    // next call. At 1 the old value never changes.
    const float f = eng::Clamp01(1.f - speedDampValue);
    linearVelocity_ = old + (linearVelocity_ - old) * f;
  }
}

eng::Vec3 RivuloInteractor::CenterOfMass() const {
  eng::Rigidbody* body = rb_.get();
  if (usesRigidBody_ && body) return body->worldCenterOfMass();
  return transform().position();
}

void RivuloInteractor::FixedUpdate() {
  if (!showVelocities) return;
  UpdateVelocities();
  // For the next drawn frame: red along the linear velocity, blue along the angular one.
  const eng::Vec3 p = transform().position();
  eng::DebugLines::Draw(p, p + linearVelocity_, eng::Color(1, 0, 0, 1));
  eng::DebugLines::Draw(p, p + angularVelocity_, eng::Color(0, 0, 1, 1));
}

}  // namespace water
