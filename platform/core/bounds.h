// Bounds: an axis-aligned box as centre and half-extents, the shape in which collider and mesh
// bounds are reported. Header-only plain value type on top of math.h.
#pragma once

#include <cmath>

#include "platform/core/math.h"

namespace eng {

struct Bounds {
  Vec3 center{0.f};
  Vec3 extents{0.f};  // half the size along each axis, never negative

  Bounds() = default;
  Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}

  Vec3 size() const { return extents * 2.f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  void SetMinMax(Vec3 lo, Vec3 hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  bool Contains(Vec3 p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  bool Intersects(const Bounds& o) const {
    Vec3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  void Encapsulate(Vec3 p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& o) {
    SetMinMax(glm::min(min(), o.min()), glm::max(max(), o.max()));
  }
  // The point of the box nearest to p (p itself when inside).
  Vec3 ClosestPoint(Vec3 p) const { return glm::clamp(p, min(), max()); }
  bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

}  // namespace eng
