// Gradient: colour keys over 0..1, linearly blended (all four channels); one key is a constant,
// no keys is white.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct GradientKey {
  float time;
  Color color;
};

class Gradient {
 public:
  Gradient() = default;
  Gradient(std::initializer_list<GradientKey> keys);
  void AddKey(float time, Color color);  // kept sorted by time
  Color Evaluate(float t) const;
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<GradientKey> keys_;
};

}  // namespace eng
