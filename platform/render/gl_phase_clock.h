// GLPhaseClock: where each phase of a drawn frame (DrawPhase, gl_renderer.h) begins, told to the
// GPU timer queries (gl_pass_timer.h) when GPU times are asked for and to the phase hook when one
// is set. Depends on gl_renderer.h (the phases) and gl_pass_timer. Needs a current context.
#pragma once

#include <memory>

#include "platform/render/gl_pass_timer.h"
#include "platform/render/gl_renderer.h"

namespace eng {

class GLPhaseClock {
 public:
  // `frame` is the renderer's frame count.
  void Mark(DrawPhase next, int frame) {
    if (timer_) timer_->Mark(next, frame);
    if (hook_) hook_->OnPhase(next);
  }
  void SetHook(DrawPhaseHook* hook) { hook_ = hook; }
  // Starts or stops the timer queries; they stay off, with a line in the log, where the context
  // has none.
  void EnableGpuTimes(bool on);
  bool latest(GLRenderer::GpuTimes& out) const { return timer_ && timer_->latest(out); }

 private:
  DrawPhaseHook* hook_ = nullptr;
  std::unique_ptr<GLPassTimer> timer_;  // made when GPU times are asked for
};

}  // namespace eng
