// GLPassTimer: GPU times of a frame's draw phases (gl_renderer.h) from GL timer queries, without
// ever waiting for the GPU: each frame's queries are read back kLag frames later, and a frame
// whose results are not in by then is dropped. Works where the context has timer queries (GL 3.3
// core; GL ES or WebGL 2 with the disjoint timer query extension); elsewhere it does nothing.
// Needs the current context for its whole life.
#pragma once

#include <array>
#include <cstdint>

#include "platform/render/gl_renderer.h"

namespace eng {

class GLPassTimer {
 public:
  GLPassTimer();
  ~GLPassTimer();
  GLPassTimer(const GLPassTimer&) = delete;
  GLPassTimer& operator=(const GLPassTimer&) = delete;

  bool available() const { return available_; }
  // Ends the running phase's query and starts the next one's (Count: ends only). `frame` is the
  // renderer's frame count; a new frame starts at DrawPhase::Clear.
  void Mark(DrawPhase next, int frame);
  bool latest(GLRenderer::GpuTimes& out) const;

 private:
  static constexpr int kLag = 4;
  static constexpr int kPhases = static_cast<int>(DrawPhase::Count);
  struct Slot {
    std::array<unsigned, kPhases> queries{};
    std::array<bool, kPhases> issued{};
    int frame = 0;
    bool pending = false;
  };
  void Collect(Slot& slot);

  bool available_ = false;
  std::array<Slot, kLag> slots_{};
  int slot_ = -1;
  int running_ = -1;  // the phase whose query is open, or -1
  GLRenderer::GpuTimes latest_;
  bool haveLatest_ = false;
};

}  // namespace eng
