// FrameObserver: an optional watcher of the engine's frame loop. When one is set, the engine
// reads the calling thread's CPU clock around each stage of every frame and hands the figures
// over once the frame is done; with none set the loop reads no clock at all. Front ends use it
// for per-frame timing files; depends on nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace eng {

// The frame's stages in the order they run (see Engine).
enum class FrameStage {
  Input,       // BeginFrame systems
  FixedSteps,  // every fixed step: Start, FixedUpdate, physics and its contact callbacks
  Start,
  Update,
  Routines,
  Tweens,
  LateUpdate,
  Destroy,  // removal of destroyed objects
  Load,     // a pending scene load
  Draw,     // Draw and EndFrame systems
  Count
};

const char* FrameStageName(FrameStage stage);

struct FrameTimes {
  int frame = 0;           // the engine's frame count
  const char* scene = "";  // the active scene's name as the frame ends
  std::array<int64_t, static_cast<std::size_t>(FrameStage::Count)> ns{};  // CPU nanoseconds per stage
  int fixedSteps = 0;
};

class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Right before the frame's first stage, on the engine's thread.
  virtual void OnFrameBegin() {}
  // Right after the frame's last stage.
  virtual void OnFrameEnd(const FrameTimes& times) = 0;
};

// The calling thread's CPU time in nanoseconds.
int64_t ThreadCpuNanoseconds();

}  // namespace eng
