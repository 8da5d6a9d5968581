// Animator: plays an AnimatorController's states on its own object and on descendants named by
// the clips' paths. Triggers start transitions; `speed` scales playback, and at 0 the current
// state holds its pose (a fresh animator holds its default state's first pose). Clip events call
// OnAnimationEvent(name) on every component of this object that derives AnimationEventReceiver,
// once per pass of the clip, when the playhead reaches them; nothing fires while time stands still.
//
// Animators advance once per frame after every component's Update (AnimationSystem, in
// Stage::Routines); a disabled animator, or one on an inactive object, neither advances nor poses,
// and keeps its state and time for when it is enabled again. Depends on core and on render's
// SkinnedMeshRenderer for blend-shape tracks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {

class AnimationEventReceiver;
class GameObject;
class SkinnedMeshRenderer;

class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Playback rate; 0 holds the pose. Negative values act as 0 (there is no reverse playback).
  float speed = 1.f;

  // Starts over in the controller's default state, all triggers cleared.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // A set trigger stays set until a transition uses it. Unknown names are logged as warnings.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // Jumps to a state at a normalised time (0: its start); events before that time do not fire.
  void Play(std::string_view state, float normalizedTime = 0.f);

  // "" when there is no controller or it has no states.
  const std::string& currentStateName() const;
  bool IsInState(std::string_view name) const { return currentStateName() == name; }
  float stateTime() const { return time_; }  // seconds into the current pass
  // Looping clips: passes played, fraction included; others: 0..1.
  float normalizedTime() const;
  int passCount() const { return passes_; }  // completed passes of a looping clip

  // Moves time on by dt × speed, fires events, takes transitions and poses. AnimationSystem
  // calls it every frame; tests may call it directly.
  void Advance(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Bound {
    Ref<GameObject> target;
    int position[3] = {-1, -1, -1};  // track index per axis, -1: not animated
    int euler[3] = {-1, -1, -1};
    int scale[3] = {-1, -1, -1};
    Vec3 restEuler{0.f};  // for axes of an animated rotation that the clip leaves alone
  };
  struct BoundShape {
    Ref<SkinnedMeshRenderer> renderer;
    int shape;
    int track;
  };

  void EnterState(int state, float time);
  void Bind();
  void ApplyPose();
  bool TakeTransition();
  // Fires the events of the current pass up to time `upTo`; false if the animator stopped
  // playing (disabled, deactivated, state changed) inside a handler.
  bool FireEventsUpTo(float upTo);
  const AnimationClip* clip() const;
  bool StillPlaying(int state, uint32_t disables) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<uint8_t> triggers_;
  int state_ = -1;
  float time_ = 0.f;
  int passes_ = 0;
  size_t nextEvent_ = 0;  // first event of the current pass not yet fired
  std::vector<Bound> bound_;
  std::vector<BoundShape> shapes_;
  std::vector<AnimationEventReceiver*> receivers_;
  bool bindingDirty_ = true;
};

}  // namespace eng
