#include "platform/render/frustum.h"

#include <cmath>

namespace eng {

Frustum::Frustum(const Mat4& m) {
  // Rows of the matrix (glm is column-major): a clip coordinate c = row · p, and inside means
  // -w <= x, y, z <= w.
  Vec4 row[4];
  for (int i = 0; i < 4; ++i) row[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
  planes = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
            row[3] - row[1], row[3] + row[2], row[3] - row[2]};
}

bool Frustum::Intersects(const Bounds& b) const {
  for (const Vec4& p : planes) {
    const Vec3 n(p);
    // The box's corner farthest along the normal.
    const float reach =
        std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
    if (glm::dot(n, b.center) + p.w + reach < 0.f) return false;
  }
  return true;
}

}  // namespace eng
