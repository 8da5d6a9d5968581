// Hair: one hair standing in a leg's cream. Its visible mesh (the hair object's first child at
// creation) is moved under the cream manager by the generator and is kept on the leg surface by
// the cream manager every frame; it pops in when the leg appears and falls off, shrinking away,
// the first time the razor (tag "Razor") touches the hair's own collider. The hair object keeps
// the random yaw the generator gave it, which the mesh copies. Depends on physics contacts and
// tween.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class CreamManager;

class Hair : public eng::Component, public eng::ContactReceiver {
 public:
  bool fell = false;                    // touched by the razor: falling, destroyed shortly
  eng::Ref<eng::GameObject> mesh;       // the visible mesh, taken on creation
  eng::Ref<CreamManager> creamManager;  // kept for scene data; never set or read

  static constexpr eng::Vec3 kAppearScale{0.07f, 0.15f, 0.07f};

  // Moves the mesh a frame's share toward `pos` (a world position on the leg) and turns it to
  // the hair's own world rotation.
  void SetMeshPosition(eng::Vec3 pos);
  // Pops the mesh in.
  void Appear();
  // Makes the mesh a child of `parent`, keeping its world placement.
  void SetMeshParent(eng::Transform& parent);

  void OnCollisionEnter(const eng::Collision& collision) override;

 protected:
  void Awake() override;
};

}  // namespace game
