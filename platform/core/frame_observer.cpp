/*
 * Supplies the two helpers behind frame timing: a short text name for each stage and a reading of
 * the calling thread's CPU clock.
 */
#include "platform/core/frame_observer.h"

#include <ctime>

namespace eng {

const char* FrameStageName(FrameStage stage) {
  switch (stage) {
    case FrameStage::Input:
      return "input";
    case FrameStage::FixedSteps:
      return "fixed";
    case FrameStage::Start:
      return "start";
    case FrameStage::Update:
      return "update";
    case FrameStage::Routines:
      return "routines";
    case FrameStage::Tweens:
      return "tweens";
    case FrameStage::LateUpdate:
      return "late";
    case FrameStage::Destroy:
      return "destroy";
    case FrameStage::Load:
      return "load";
    case FrameStage::Draw:
      return "draw";
    case FrameStage::Count:
      break;
  }
  return "?";
}

int64_t ThreadCpuNanoseconds() {
  timespec ts{};
  // Time spent asleep or waiting does not count, so differences between readings show work done
  // rather than elapsed time.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace eng
