// LegDestroyer: carries the collider tagged "LegDestroyer" along the course a fixed distance
// behind its target (the razor's body), so it meets each piece's passed-trigger only after the
// razor has left that piece. Once the target is gone (the ending removes the razor) it stays
// where it is. Its object needs a kinematic rigid body. Depends on physics.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Rigidbody;
}  // namespace eng

namespace game {

class LegDestroyer : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;
  float distance = 3.f;  // behind the target, along -Z

  void FixedUpdate();

 protected:
  void Start() override;

 private:
  eng::Ref<eng::Rigidbody> rb_;
};

}  // namespace game
