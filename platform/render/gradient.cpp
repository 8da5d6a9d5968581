/*
 * Keeps colour keys in ascending time order as they are inserted, so evaluation can clamp to the
 * end keys and otherwise blend the two neighbours found by a linear scan.
 */
#include "platform/render/gradient.h"

#include <algorithm>

namespace eng {

Gradient::Gradient(std::initializer_list<GradientKey> keys) {
  for (const auto& k : keys) AddKey(k.time, k.color);
}

void Gradient::AddKey(float time, Color color) {
  // upper_bound puts a key after those with the same time, so two keys at 0.5 make a hard step: t
  // = 0.5 gives the first one added, and just above it the blend starts from the second.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const GradientKey& k) { return t < k.time; });
  keys_.insert(it, GradientKey{time, color});
}

Color Gradient::Evaluate(float t) const {
  if (keys_.empty()) return Color(1.f);
  if (t <= keys_.front().time) return keys_.front().color;
  if (t >= keys_.back().time) return keys_.back().color;
  for (size_t i = 1; i < keys_.size(); ++i)
    if (t <= keys_[i].time) {
      const auto& a = keys_[i - 1];
      const auto& b = keys_[i];
      float span = b.time - a.time;
      float f = span > 0.f ? (t - a.time) / span : 1.f;
      return a.color + (b.color - a.color) * f;
    }
  return keys_.back().color;
}

}  // namespace eng
