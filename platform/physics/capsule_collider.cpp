/*
 * Turns a capsule's centre, radius, height and axis into a Bullet shape and answers bounds,
 * nearest-point, volume and inscribed-radius queries. The geometric methods take their sizes from
 * Dimensions, so the simulated shape and the queries agree for a given scale. Setters store the
 * value and mark the shape dirty instead of rebuilding it.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/bullet_util.h"
#include "platform/physics/shape_math.h"

namespace eng {

void CapsuleCollider::SetCenter(Vec3 c) {
  center_ = c;
  MarkShapeDirty();
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
  if (!ENG_ASSERT(axis >= 0 && axis <= 2, "CapsuleCollider: direction must be 0, 1 or 2 (got " +
                                              std::to_string(axis) + ")"))
    return;
  direction_ = axis;
  MarkShapeDirty();
}

// Radius follows the larger scale across the axis, height the scale along it, both by magnitude.
// Radius 0.5, height 2, axis 1 and scale (2, 3, 1) give r = 1 and halfSegment = 2 * 3 * 0.5 - 1 =
// 2.
void CapsuleCollider::Dimensions(Vec3 scale, float& r, float& halfSegment) const {
  Vec3 s = glm::abs(scale);
  float across = 0.f;
  for (int i = 0; i < 3; ++i)
    if (i != direction_) across = std::max(across, s[i]);
  r = std::fabs(radius_) * across;
  halfSegment = std::max(0.f, std::fabs(height_) * s[direction_] * 0.5f - r);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vec3 scale,
                                                              Vec3& centerOffset) const {
  centerOffset = center_ * scale;
  float r, h;
  Dimensions(scale, r, h);
  if (h <= 0.f) return std::make_unique<btSphereShape>(r);
  // Bullet's capsules take the distance between the cap centres, not the full height.
  switch (direction_) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(r, 2.f * h);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(r, 2.f * h);
    default:
      return std::make_unique<btCapsuleShape>(r, 2.f * h);
  }
}

Bounds CapsuleCollider::ComputeBounds(const ColliderPose& p) const {
  float r, h;
  Dimensions(p.scale, r, h);
  Vec3 axis(0.f);
  axis[direction_] = 1.f;
  Bounds b;
  b.center = p.position + p.rotation * (center_ * p.scale);
  // The half segment's reach along each world axis, widened by the cap radius.
  b.extents = glm::abs(p.rotation * axis) * h + Vec3(r);
  return b;
}

Vec3 CapsuleCollider::ComputeClosestPoint(const ColliderPose& p, Vec3 point) const {
  float r, h;
  Dimensions(p.scale, r, h);
  Vec3 axis(0.f);
  axis[direction_] = 1.f;
  Vec3 c = p.position + p.rotation * (center_ * p.scale);
  Vec3 a = p.rotation * axis * h;
  Vec3 s = shape::ClosestOnSegment(point, c - a, c + a);
  Vec3 d = point - s;
  float len = glm::length(d);
  // Also catches a point on the segment itself, where len is 0 and must not divide.
  if (len <= r) return point;
  return s + d * (r / len);
}

float CapsuleCollider::Volume(Vec3 scale) const {
  float r, h;
  Dimensions(scale, r, h);
  return 3.14159265f * r * r * (2.f * h) + 4.18879020f * r * r * r;
}

float CapsuleCollider::InscribedRadius(Vec3 scale) const {
  float r, h;
  Dimensions(scale, r, h);
  return r;
}

}  // namespace eng
