/*
 * Turns authored names into indices as each call arrives, so states must be added before a
 * transition or default that names them, while triggers need no such order. A name that matches no
 * state is logged and leaves the graph unchanged.
 */
#include "platform/anim/animator_controller.h"

#include "platform/core/log.h"

namespace eng {

AnimatorController& AnimatorController::AddState(std::string name,
                                                 std::shared_ptr<const AnimationClip> clip,
                                                 float speed) {
  states_.push_back({std::move(name), std::move(clip), speed});
  return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
  if (FindTrigger(name) < 0) triggers_.push_back(std::move(name));
  return *this;
}

AnimatorController& AnimatorController::AddTransition(const AnimatorTransition& t) {
  // An empty `from` gives -1, as does a failed lookup, so the check below tests `t.from` again to
  // tell them apart.
  int from = t.from.empty() ? -1 : FindState(t.from);
  int to = FindState(t.to);
  if ((!t.from.empty() && from < 0) || to < 0) {
    Log::Warning("animator transition '" + t.from + "' -> '" + t.to + "' names an unknown state");
    return *this;
  }
  if (t.trigger.empty() && t.exitTime < 0.f) {
    Log::Warning("animator transition '" + t.from + "' -> '" + t.to +
                 "' has neither a trigger nor an exit time");
    return *this;
  }
  int trigger = -1;
  if (!t.trigger.empty()) {
    // Runs after both checks, so a dropped transition declares no trigger.
    AddTrigger(t.trigger);
    trigger = FindTrigger(t.trigger);
  }
  // With Idle added first and Ouch second, Ouch to Idle at exit time 1 is stored as {1, 0, -1, 1}.
  transitions_.push_back({from, to, trigger, t.exitTime});
  return *this;
}

void AnimatorController::SetDefaultState(std::string_view name) {
  int s = FindState(name);
  if (s < 0) {
    Log::Warning("animator has no state '" + std::string(name) + "' to make the default");
    return;
  }
  defaultState_ = s;
}

// The first match wins if names repeat.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindTrigger(std::string_view name) const {
  for (size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace eng
