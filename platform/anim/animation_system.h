// AnimationSystem: the engine-wide system that advances every enabled Animator once per frame,
// in Stage::Routines after every component's Update, so triggers set in Update take effect in the
// same frame. Animators register themselves while enabled; nothing else needs to add them.
// Depends on core only.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace eng {

class Animator;

class AnimationSystem : public EngineSystem {
 public:
  AnimationSystem() { animators_.reserve(64); }
  void Add(Animator* a);
  void Remove(Animator* a);
  void Run(Stage stage, float dt) override;
  int order() const override { return 500; }

 private:
  std::vector<Ref<Animator>> animators_;
  bool running_ = false;
};

}  // namespace eng
