/*
 * Creates and drops the GPU timer on request, and gives draw phases printable names.
 */
#include "platform/render/gl_phase_clock.h"

#include "platform/core/log.h"

namespace eng {

void GLPhaseClock::EnableGpuTimes(bool on) {
  if (!on) {
    timer_.reset();
    return;
  }
  // A repeated request keeps the running timer and its latest result.
  if (!timer_) timer_ = std::make_unique<GLPassTimer>();
  // Dropping the timer makes Mark and latest skip it; another request probes the context again.
  if (!timer_->available()) {
    Log::Info("gpu times: this context has no timer queries");
    timer_.reset();
  }
}

const char* DrawPhaseName(DrawPhase phase) {
  switch (phase) {
    case DrawPhase::Clear:
      return "clear";
    case DrawPhase::Background:
      return "background";
    case DrawPhase::Opaque:
      return "opaque";
    case DrawPhase::Passes:
      return "passes";
    case DrawPhase::Blended:
      return "blended";
    case DrawPhase::Overlay:
      return "overlay";
    case DrawPhase::Count:
      break;
  }
  return "?";
}

}  // namespace eng
