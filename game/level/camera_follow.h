// CameraFollow: keeps the scene's main camera at a fixed offset from a target object while play
// runs, trailing it with a lag (each frame it closes the share clamp01(dt × speed) of the gap on
// all three axes). The camera's rotation is left alone. It moves the main camera whichever object
// it sits on. Depends on render's Camera::main().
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
  eng::Ref<eng::GameObject>
      toFollow;           // the target; the frame leaves the camera alone once it is gone
  eng::Vec3 offset{0.f};  // camera position minus target position, taken at the start
  float speed = 5.f;      // follow rate per second

  // After every Update, so the camera sees where the target ended up this frame.
  void LateUpdate();

 protected:
  void Start() override;
};

}  // namespace game
