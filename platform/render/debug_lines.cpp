/*
 * Holds one process-wide line queue that refuses lines once full, until Clear empties it.
 */
#include "platform/render/debug_lines.h"

#include <vector>

namespace eng {

namespace {
std::vector<DebugLine>& Queue() {
  // Built and reserved on first use; clear() keeps the capacity, so refilling does not reallocate.
  static std::vector<DebugLine> q = [] {
    std::vector<DebugLine> v;
    v.reserve(DebugLines::kCapacity);
    return v;
  }();
  return q;
}
}  // namespace

bool DebugLines::Draw(Vec3 from, Vec3 to, Color color) {
  std::vector<DebugLine>& q = Queue();
  if (q.size() >= kCapacity) return false;
  q.push_back({from, to, color});
  return true;
}

std::span<const DebugLine> DebugLines::Pending() { return Queue(); }

void DebugLines::Clear() { Queue().clear(); }

}  // namespace eng
