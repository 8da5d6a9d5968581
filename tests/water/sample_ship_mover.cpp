/*
 * Turns held arrow keys into force and torque on a rigid body, then cuts its linear and angular
 * speed back to maxVelocity, all within one Update. The body is looked up once in Start, so it has
 * to be on the object by then.
 */
#include "tests/water/sample_ship_mover.h"

#include "platform/core/game_object.h"
#include "platform/io/input.h"
#include "platform/physics/rigidbody.h"

namespace water {

namespace {
// The object's local-to-world matrix applied to a direction: rotation and scale.
eng::Vec3 TransformVector(const eng::Transform& t, eng::Vec3 v) {
  // A fourth component of 0 leaves out the translation, so the ship's place in the world does not
  // alter its thrust.
  return eng::Vec3(t.localToWorldMatrix() * eng::Vec4(v, 0.f));
}
}  // namespace

void SampleShipMover::Start() { rb_ = GetComponent<eng::Rigidbody>(); }

void SampleShipMover::Update() {
  eng::Rigidbody* body = rb_.get();
  if (!body) return;  // without its rigid body the ship cannot move
  if (eng::Input::GetKey(eng::Key::Up))
    body->AddForce(TransformVector(transform(), eng::Vec3(0, 0, 1) * frontThrust));
  else if (eng::Input::GetKey(eng::Key::Down))
    body->AddForce(TransformVector(transform(), eng::Vec3(0, 0, -1) * backThrust));
  if (eng::Input::GetKey(eng::Key::Right))
    body->AddTorque(TransformVector(transform(), eng::Vec3(0, 1, 0) * sideTorque));
  else if (eng::Input::GetKey(eng::Key::Left))
    body->AddTorque(TransformVector(transform(), -(eng::Vec3(0, 1, 0) * sideTorque)));
  const eng::Vec3 w = body->angularVelocity();
  // Normalizing only above the limit also keeps a body at rest from dividing by zero length.
  if (glm::length(w) > maxVelocity) body->SetAngularVelocity(glm::normalize(w) * maxVelocity);
  const eng::Vec3 v = body->velocity();
  if (glm::length(v) > maxVelocity) body->SetVelocity(glm::normalize(v) * maxVelocity);
}

}  // namespace water
