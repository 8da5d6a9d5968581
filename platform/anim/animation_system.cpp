#include "platform/anim/animation_system.h"

#include "platform/anim/animator.h"

namespace eng {

void AnimationSystem::Add(Animator* a) {
  for (auto& r : animators_)
    if (r.get() == a) return;
  animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
  for (auto& r : animators_)
    if (r.get() == a) r.Reset();  // dropped after the pass, so a running loop stays valid
  if (!running_) std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

void AnimationSystem::Run(Stage stage, float dt) {
  if (stage != Stage::Routines) return;
  running_ = true;
  const size_t n = animators_.size();  // animators enabled by an event start next frame
  for (size_t i = 0; i < n; ++i)
    if (Animator* a = animators_[i].get())
      if (a->isActiveAndEnabled()) a->Advance(dt);
  running_ = false;
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace eng
