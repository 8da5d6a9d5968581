// CameraFollow: keeps the scene's main camera at the offset it has from a target before the first
// frame, trailing the target with a lag: each frame it closes clamp01(dt * speed) of the gap.
// It moves the main camera whichever object it sits on and never turns it; once the target is
// destroyed the camera is left alone. Depends on render (Camera::main).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace game {

class CameraFollow : public eng::Component {
 public:
  eng::Ref<eng::GameObject> toFollow;
  eng::Vec3 offset{0.f};  // camera position minus target position, taken at start
  float speed = 5.f;      // per second

  void Update();

 protected:
  void Start() override;
};

}  // namespace game
