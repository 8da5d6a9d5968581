// Frustum: the six planes of a view-projection matrix (GL clip conventions), for leaving out
// what a camera cannot see. A box counts as visible unless it lies wholly outside one plane, so
// the test never drops anything in view (a box near a corner may be kept though it is outside).
#pragma once

#include <array>

#include "platform/core/geometry.h"
#include "platform/core/math.h"

namespace eng {

struct Frustum {
  std::array<Vec4, 6> planes;  // xyz inward normal, w offset: inside where dot(n, p) + w >= 0

  explicit Frustum(const Mat4& viewProjection);
  bool Intersects(const Bounds& box) const;
};

}  // namespace eng
