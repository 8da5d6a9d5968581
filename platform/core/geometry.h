// Small geometric value types shared by rendering, physics and the water: an axis-aligned box
// stored as centre and half-extents, and a ray.
#pragma once

#include "platform/core/math.h"

namespace eng {

struct Bounds {
  Vec3 center{0.f};
  Vec3 extents{0.f};  // half the size on each axis

  // No two-vector constructor on purpose: write Bounds{center, extents} or use a named factory,
  // so a size is never mistaken for half-extents.
  static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  static Bounds FromCenterSize(Vec3 c, Vec3 size) { return Bounds{c, size * 0.5f}; }

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.f; }
  bool Contains(Vec3 p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool Intersects(const Bounds& o) const {
    Vec3 d = glm::abs(o.center - center);
    Vec3 e = o.extents + extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  // Grows the box so that it holds p.
  void Encapsulate(Vec3 p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
  }
  void SetMinMax(Vec3 lo, Vec3 hi) { *this = FromMinMax(lo, hi); }
  // The point of the box nearest to p (p itself when inside).
  Vec3 ClosestPoint(Vec3 p) const { return glm::clamp(p, min(), max()); }
  bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
