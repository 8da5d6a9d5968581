// DebugLines: coloured line segments in world space that components queue for the next drawn
// frame (velocity arrows, sample markers). Plain data, usable headless: the GL backend draws the
// queue over the scene after each frame and empties it. The queue holds at most kCapacity lines
// (reserved once; further lines in the same frame are dropped), so queuing never allocates in a
// step and a run without drawing cannot grow it.
#pragma once

#include <cstddef>
#include <span>

#include "platform/core/math.h"

namespace eng {

struct DebugLine {
  Vec3 from{0.f};
  Vec3 to{0.f};
  Color color{1, 1, 1, 1};
};

class DebugLines {
 public:
  static constexpr size_t kCapacity = 8192;
  // Queues one line for the next drawn frame; false when the queue is full.
  static bool Draw(Vec3 from, Vec3 to, Color color);
  static std::span<const DebugLine> Pending();
  static void Clear();
};

}  // namespace eng
