#include "game/level/camera_follow.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"

namespace game {

void CameraFollow::Start() {
  eng::Camera* cam = eng::Camera::main();
  if (!cam || !toFollow) return;
  offset = cam->transform().position() - toFollow->transform().position();
}

void CameraFollow::LateUpdate() {
  eng::GameObject* target = toFollow.get();
  if (!target) return;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  eng::Transform& t = cam->transform();
  const float k = eng::Clamp01(eng::Time::deltaTime() * speed);
  const eng::Vec3 p = t.position();
  t.SetPosition(p + (target->transform().position() + offset - p) * k);
}

}  // namespace game
