// Razor: the player's tool. Once switched on it advances along +Z by itself; holding the primary
// pointer presses it onto the leg (after a short press delay), releasing lifts it. Pressing and
// lifting are announced by RazorDown / RazorUp, which every leg's cream field follows. A pressed
// razor starts the shrink of each cream ball it touches and fills its head with foam inside a
// "Cream" volume; in a "Water" volume the foam drains and the head swings along a curve.
//
// The body (this object) carries a driven rigid body and colliders tagged "Razor", one of them a
// trigger; the visual mesh is a separate object that follows the body with smoothing and sits on
// the leg surface (layer 11) when pressed. Depends on physics, render (foam blend shape, sparkle),
// anim (the "Down" trigger), tween, routine and io (the pointer). Sounds: the motor's buzz while
// pressed (brighter while shaving), a splash and a rinse loop in a bucket.
#pragma once

#include "platform/audio/audio_system.h"

#include <cstdint>
#include <vector>

#include "game/tuning/layers.h"
#include "game/tuning/tuning.h"
#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"
#include "platform/routine/routine.h"

namespace eng {
class Animator;
class GameObject;
class ParticleSystem;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

namespace game {

class ReactionsManager;

class Razor : public eng::Component, public eng::ContactReceiver {
 public:
  // Scene values; the speeds start as the tuning has them when the razor is made. `speed`: the
  // smoothing rate of the body's and the mesh's movement, per second; `rotationSpeed`: of the
  // rotations, and the rate of rotationValue in water.
  float speed = Tuning().razor.speed;
  float rotationSpeed = Tuning().razor.rotationSpeed;
  eng::Ref<eng::GameObject> mesh;  // the visual mesh, a separate object
  eng::Event<> RazorUp;
  eng::Event<> RazorDown;
  std::vector<int32_t> collidedIDs;  // balls whose shrink this razor started; only grows
  eng::Rigidbody* rb = nullptr;
  bool down = false;  // pressed (after the press delay)
  bool shaving = false;
  bool watering = false;
  float fillValue = 0.f;      // foam in the head, 0..1
  float rotationValue = 0.f;  // position on waterRotation, 0..15
  float fillSpeed = Tuning().razor.fillSpeed;
  eng::Ref<eng::SkinnedMeshRenderer> foam;
  eng::Ref<eng::GameObject> hairs;    // the collected-hairs visual
  eng::AnimationCurve waterRotation;  // yaw in degrees over rotationValue
  eng::Ref<eng::Animator> meshAnimator;
  eng::Vec3 originalFoamScale{1.f};
  eng::Vec3 originalMeshOffset{0.f};
  bool active = false;
  bool animationFinished = false;
  eng::Quat targetMeshRotation{0.f, 0.f, 0.f, 0.f};
  eng::Ref<eng::ParticleSystem> shimmer;
  eng::Ref<ReactionsManager> reactionsManager;  // set in the scene; unused by the razor itself
  eng::Vec3 targetColPos{0.f};

  // Constants.
  static constexpr float kLookAhead = 0.4f;
  static constexpr float kLiftedHeight = 0.66f;
  static constexpr float kPressedBodyHeight = 0.f;
  static constexpr float kRayUp = 2.f;
  static constexpr float kRayLength = 10.f;
  static constexpr float kMeshAboveSurface = 0.1f;
  static constexpr float kMeshNoSurface = 0.28f;
  static constexpr float kRestPitch = -90.f;
  static constexpr float kPressPitch = -20.f;
  static constexpr float kUntouchedDrag = 0.05f;
  static constexpr float kVanishedDrag = 0.1f;
  static constexpr float kBallOffSeconds = 3.f;

  void SetActive(bool value) { active = value; }
  // Removes the mesh and the body (at the end of the frame).
  void Destroy();

  void Update();
  void FixedUpdate();

  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  void UpdateFillValue();
  eng::Routine Disable(eng::Ref<eng::GameObject> go, float delay);
  eng::Transform& meshTransform() const;
  void UpdateBuzz();

  eng::AudioLoop buzz_;
  eng::AudioLoop rinse_;
};

}  // namespace game
