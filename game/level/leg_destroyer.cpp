/*
 * Each physics step copies the target's x and its z less distance, keeping its own height; without
 * a rigid body it sets the transform directly.
 */
#include "game/level/leg_destroyer.h"

#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

namespace game {

void LegDestroyer::Start() { rb_ = GetComponent<eng::Rigidbody>(); }

void LegDestroyer::FixedUpdate() {
  eng::GameObject* t = target.get();
  if (!t || t->destroyed()) return;
  const eng::Vec3 at = t->transform().position();
  const eng::Vec3 p(at.x, transform().position().y, at.z - distance);
  if (eng::Rigidbody* rb = rb_.get())
    rb->MovePosition(p);
  else
    transform().SetPosition(p);
}

}  // namespace game
