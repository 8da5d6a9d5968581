// LegFinal: the final waxing stage of a level, on child 0 of the final piece (next to the piece's
// Animator). At creation it holds the intro animation at speed 0 (StartAnimation lets it play)
// and switches on the wax's modifier stack; SetMaterials dresses the leg. The intro's
// "FinishedAnimation" event opens the spreading stage: a finger held and moved up or down pushes
// the spatula along the leg and the wax grows toward both ends; once both ends are covered the
// spatula slides away and the peel stage opens: one upward swipe tears the strip off, and its
// timeline raises Won (the strip is off) and, once the shimmer has run, Finished (time for the win
// panel); the scene wires them to the level generator and the main screen. Tutorial hints show
// each gesture. Depends on platform/anim (Animator, ModifierStack, WarpBinding), render (skinned
// meshes, particles, camera), io (input), tween and the game's Tutorial.
//
// A held pointer counts only after the stage has seen it go down: a finger still resting on the
// screen when a stage opens does nothing until it is lifted and pressed again (its press point,
// and so its travel, is unknown).
#pragma once

#include "platform/audio/audio_system.h"

#include <memory>
#include <string_view>

#include "platform/anim/animation_event_receiver.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Material;
class ParticleSystem;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

namespace game {

class Tutorial;

class LegFinal : public eng::Component, public eng::AnimationEventReceiver {
 public:
  float SWIPE_THRESHOLD = 0.1f;  // least vertical travel of a peel swipe, fraction of the screen
  eng::Vec2 currPos{0.f};        // peel stage: this frame's pointer, viewport units
  eng::Vec2 firstPos{0.f};  // gesture start: pixels while spreading, viewport units in the peel
  eng::Transform* woodStick = nullptr;  // the spatula
  eng::Transform* bendWarp = nullptr;   // the strip's bend deformer; its parent carries the strip
  // The wax layer: blend shape 1 follows the spatula's travel toward +z, shape 2 toward -z; its
  // object carries the modifier stack and the warp binding.
  eng::Ref<eng::SkinnedMeshRenderer> wax;
  float maxMovementLength = 1.f;               // world units either side of the start
  float speed = 1.f;                           // follow rate of the spatula's position, per second
  float rotationSpeed = 1.f;                   // follow rate of its tilt, per second
  float pixelsToDistanceRatio = 0.01f;         // world units per pixel of vertical finger travel
  eng::Ref<eng::SkinnedMeshRenderer> legMesh;  // slot 0 skin, slot 2 nails
  bool active = false;
  float woodStartZ = 0.f;
  bool peel = false;
  eng::Ref<eng::Animator> animator;  // taken at creation
  eng::Ref<eng::ParticleSystem> shimmer;
  eng::Ref<Tutorial> tutorial;      // set by the scene builder
  eng::Transform* hairs = nullptr;  // the hairs of the waxed area
  eng::Event<> Won;                 // the strip has come off
  eng::Event<> Finished;            // the win's shimmer is over: the win panel may open

  // Blend shapes of the wax and the spreading's end.
  static constexpr int kShapeForward = 1;
  static constexpr int kShapeBack = 2;
  static constexpr float kCoveredAbove = 96.f;
  static constexpr float kTiltDegrees = 25.f;
  // The hints: from beside the strip, straight up the screen.
  static constexpr float kHintOffsetRight = 0.85f;
  static constexpr float kHintDistance = 300.f;
  static constexpr eng::Vec3 kSpatulaLeave{2.f, 0.f, 0.f};

  // Dresses the leg: skin into slot 0, nails into slot 2; the other slots stay.
  void SetMaterials(std::shared_ptr<eng::Material> legMaterial,
                    std::shared_ptr<eng::Material> nailsMaterial);
  // Lets the intro play.
  void StartAnimation();
  // The intro's end: the spreading stage opens.
  void FinishedAnimation();
  // Peels the strip.
  void OnSwipeUp();

  void OnAnimationEvent(std::string_view name) override;
  void Update();

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void Spread();
  void PeelInput();
  void CheckSwipe();
  float VerticalMove() const;
  float HorizontalMove() const;
  void OpenPeelStage();
  void ShowSlideHint();
  void RipAway();
  void Finish();
  void OpenWinPanel();

  bool pressSeen_ = false;  // the pointer went down since the current stage opened
  eng::AudioLoop squelch_;  // while the spatula spreads the wax
};

}  // namespace game
