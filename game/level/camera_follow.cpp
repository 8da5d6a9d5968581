#include "game/level/camera_follow.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"

namespace game {

void CameraFollow::Start() {
  eng::Camera* cam = eng::Camera::main();
  eng::GameObject* t = toFollow.get();
  if (!cam || !t) return;  // the scene sets both; nothing to keep otherwise
  offset = cam->transform().position() - t->transform().position();
}

void CameraFollow::Update() {
  eng::GameObject* t = toFollow.get();
  if (!t || t->destroyed()) return;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  eng::Transform& ct = cam->transform();
  const float k = eng::Clamp01(eng::Time::deltaTime() * speed);
  const eng::Vec3 goal = t->transform().position() + offset;
  const eng::Vec3 p = ct.position();
  // A full step lands exactly on the goal (p + (goal - p) can miss it by a rounding error).
  ct.SetPosition(k >= 1.f ? goal : p + (goal - p) * k);
}

}  // namespace game
