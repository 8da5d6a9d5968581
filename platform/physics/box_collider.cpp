/*
 * Gives a box's Bullet shape, bounds, closest points, volume and inscribed radius. The setters
 * mark the shape dirty, while the queries work from the centre, size and scale at each call. Size
 * times scale is made absolute, so negative values act like positive ones.
 */
#include "platform/physics/box_collider.h"

#include <algorithm>

#include "platform/physics/bullet_util.h"
#include "platform/physics/shape_math.h"

namespace eng {

void BoxCollider::SetCenter(Vec3 c) {
  center_ = c;
  MarkShapeDirty();
}

void BoxCollider::SetSize(Vec3 s) {
  size_ = s;
  MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vec3 scale, Vec3& centerOffset) const {
  centerOffset = center_ * scale;
  // Bullet takes half-extents: size (2, 4, 6) at scale 1 gives (1, 2, 3).
  return std::make_unique<btBoxShape>(bt::ToBt(glm::abs(size_ * scale) * 0.5f));
}

Bounds BoxCollider::ComputeBounds(const ColliderPose& p) const {
  Bounds b;
  b.center = p.position + p.rotation * (center_ * p.scale);
  b.extents = shape::RotatedExtents(p.rotation, glm::abs(size_ * p.scale) * 0.5f);
  return b;
}

namespace {

// A box placed in the world: centre, half-extents and the rotation both ways.
struct PlacedBox {
  Vec3 c, h;
  Quat rotation, inverse;
};

PlacedBox Place(const ColliderPose& p, Vec3 center, Vec3 size) {
  return {p.position + p.rotation * (center * p.scale), glm::abs(size * p.scale) * 0.5f, p.rotation,
          glm::inverse(p.rotation)};
}

Vec3 Nearest(const PlacedBox& b, Vec3 point) {
  // In the box's own frame the nearest point is a clamp per axis: half-extents (1, 2, 3) turn (5,
  // 0, -4) into (1, 0, -3).
  Vec3 q = b.inverse * (point - b.c);
  Vec3 clamped = glm::clamp(q, -b.h, b.h);
  // Returning the argument itself avoids rounding from rotating there and back.
  if (clamped == q) return point;  // inside
  return b.c + b.rotation * clamped;
}

}  // namespace

Vec3 BoxCollider::ComputeClosestPoint(const ColliderPose& p, Vec3 point) const {
  return Nearest(Place(p, center_, size_), point);
}

void BoxCollider::ComputeClosestPoints(const ColliderPose& p, const Vec3* points, Vec3* out,
                                       size_t count) const {
  // The inverse rotation alone costs four divisions: once per batch, not per point.
  const PlacedBox b = Place(p, center_, size_);
  for (size_t i = 0; i < count; ++i) out[i] = Nearest(b, points[i]);
}

float BoxCollider::Volume(Vec3 scale) const {
  Vec3 s = glm::abs(size_ * scale);
  return s.x * s.y * s.z;
}

float BoxCollider::InscribedRadius(Vec3 scale) const {
  Vec3 h = glm::abs(size_ * scale) * 0.5f;
  return std::min({h.x, h.y, h.z});
}

}  // namespace eng
