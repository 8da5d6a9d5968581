// AnimatorController: the state machine an Animator runs. Named states play clips; transitions go
// from one state (or from any state) to another when a trigger parameter is set, or when the
// state's clip reaches an exit time. Plain data, shared between Animators of copies of a template.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddState("Idle", idle);
//   c->AddState("Ouch", ouch);
//   c->AddTransition({.from = "", .to = "Ouch", .trigger = "Ouch"});  // from any state
//   c->AddTransition({.from = "Ouch", .to = "Idle", .exitTime = 1.f});
// Depends on core (log) and the clips.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"

namespace eng {

struct AnimatorTransition {
  std::string from;  // "" means any state
  std::string to;
  std::string trigger;  // "" means no trigger condition
  // Normalised time of `from` at or after which the transition may fire; below 0: no such
  // condition. A transition with neither a trigger nor an exit time is ignored.
  float exitTime = -1.f;
};

class AnimatorController {
 public:
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be null: the state holds the pose it finds
    float speed = 1.f;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    int trigger;  // -1: none
    float exitTime;
  };

  // The first state added is the default state unless SetDefaultState names another.
  AnimatorController& AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                               float speed = 1.f);
  AnimatorController& AddTrigger(std::string name);
  // Declares the transition's trigger if it is new. States must exist; an unknown one is authored
  // data naming something missing: a warning, and the transition is dropped.
  AnimatorController& AddTransition(const AnimatorTransition& t);
  void SetDefaultState(std::string_view name);

  int FindState(std::string_view name) const;
  int FindTrigger(std::string_view name) const;
  int defaultState() const { return states_.empty() ? -1 : defaultState_; }
  const std::vector<State>& states() const { return states_; }
  const std::vector<std::string>& triggers() const { return triggers_; }
  const std::vector<Transition>& transitions() const { return transitions_; }

 private:
  std::vector<State> states_;
  std::vector<std::string> triggers_;
  std::vector<Transition> transitions_;
  int defaultState_ = 0;
};

}  // namespace eng
