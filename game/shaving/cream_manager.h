// CreamManager: owns a leg piece's cream field once it is laid out. It collects the balls and
// hairs (the direct children of the generator's object, by tag), frees the balls of every field
// while the razor is pressed and freezes them while it is lifted (the razor's RazorDown/RazorUp),
// keeps the hairs' meshes on the leg surface (layer 11), freezes the balls the razor has passed,
// shrinks balls pushed off the leg, drops switched-off balls, and uploads the live balls to the
// cream material every frame (count, offsets from its creation position, sizes from each ball's
// angular drag: 0.05 full size, 0.1 gone). At the end of the leg it judges the shave by the hairs
// left and raises ShavedWell or ShavedPoorly (the scene wires them to the reactions). Each ball and
// hair keeps its last surface ray's answer while it and the leg surfaces stay put. The upload
// buffers are fixed at creation and the property block is made once per activation: the per-frame
// work allocates nothing. Depends on physics (ray casts, rigid bodies), render (property blocks),
// tween, routine, Razor, Hair and Leg.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/tuning/layers.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/raycast_memo.h"
#include "platform/routine/routine.h"

namespace eng {
class GameObject;
class MaterialPropertyBlock;
class Renderer;
class Rigidbody;
}  // namespace eng

namespace game {

class Hair;
class Leg;
class Razor;

class CreamManager : public eng::Component {
 public:
  static constexpr int MaxParticles = 256;

  eng::Ref<eng::Renderer> _renderer;  // draws the cream (the mesh renderer on this object)
  eng::Ref<eng::GameObject> cream;    // the generator's object: balls and hairs are its children
  eng::Ref<Razor> razor;              // set when the piece is wired into its scene
  std::unique_ptr<eng::MaterialPropertyBlock> _materialPropertyBlock;
  int _numParticles = 0;  // unused by the field
  std::array<eng::Vec4, MaxParticles> _particlesPos{};
  std::array<float, MaxParticles> _particlesSize{};
  // Property identifiers of the cream material, looked up once for the kind.
  static inline int NumParticles = -1, ParticlesSize = -1, ParticlesPos = -1;
  std::vector<eng::Ref<eng::GameObject>> balls;  // live balls, in child order
  std::vector<eng::Ref<Hair>> hairs;             // entries stay when a hair is destroyed
  eng::Ref<Leg> leg;
  eng::Vec3 initialPosition{0.f};  // world position at creation: the upload's origin
  int hairCount = 0;
  // The shave's judgement at the leg's end.
  eng::Event<> ShavedWell;
  eng::Event<> ShavedPoorly;

  // Field constants.
  static constexpr float kUntouchedDrag = 0.05f;
  static constexpr float kVanishedDrag = 0.1f;
  static constexpr float kPushedOffShrinkSeconds = 0.5f;
  static constexpr float kPushedOffDisableSeconds = 0.5f;
  static constexpr float kRayUp = 2.f;
  static constexpr float kRayLength = 10.f;
  static constexpr int kSurfaceLayerMask = 1 << kLegSurfaceLayer;
  static constexpr float kPassShare = 0.5f;  // positive when fewer than this share of hairs stand

  void SetLeg(Leg* leg_);
  // Every hair of the field pops in (the leg's appear animation event).
  void AppearHairs();
  // Judges the shave: ShavedWell or ShavedPoorly (the end trigger, once).
  void RazorReachedEndOfLeg();
  // Hairs still standing: existing and not fallen.
  int RemainingHairs() const;

  void Update();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void RazorDown();
  void RazorUp();
  void UpdateHairsPos();
  void CleanNullBalls();
  void UpdateBallsPosSize();
  void UpdatePropertyBlock();
  eng::Routine Disable(eng::Ref<eng::GameObject> go, float delay);
  // The ball's rigid body, from the cache kept in step with `balls`.
  eng::Rigidbody* BodyOf(size_t i) const;

  std::vector<eng::Ref<eng::Rigidbody>> bodies_;  // parallel to `balls`
  std::vector<eng::RaycastMemo> ballRays_;        // parallel to `balls`: their surface rays
  std::vector<eng::RaycastMemo> hairRays_;        // parallel to `hairs`
};

}  // namespace game
