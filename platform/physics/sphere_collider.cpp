/*
 * Derives the world-space sphere from the local centre, radius and object scale, for Bullet's
 * shape and for the bounds, closest-point and volume answers, which all share WorldRadius and so
 * agree on size.
 */
#include "platform/physics/sphere_collider.h"

#include <cmath>

#include "platform/physics/bullet_util.h"
#include "platform/physics/shape_math.h"

namespace eng {

void SphereCollider::SetCenter(Vec3 c) {
  center_ = c;
  MarkShapeDirty();
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeDirty();
}

float SphereCollider::WorldRadius(Vec3 scale) const {
  // Absolute values keep a mirrored scale positive: radius 0.5 at scale (1, -3, 2) gives 1.5.
  return std::fabs(radius_) * shape::MaxAbs(scale);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vec3 scale, Vec3& centerOffset) const {
  centerOffset = center_ * scale;
  return std::make_unique<btSphereShape>(WorldRadius(scale));
}

Bounds SphereCollider::ComputeBounds(const ColliderPose& p) const {
  Bounds b;
  b.center = p.position + p.rotation * (center_ * p.scale);
  b.extents = Vec3(WorldRadius(p.scale));
  return b;
}

Vec3 SphereCollider::ComputeClosestPoint(const ColliderPose& p, Vec3 point) const {
  Vec3 c = p.position + p.rotation * (center_ * p.scale);
  float r = WorldRadius(p.scale);
  Vec3 d = point - c;
  float len = glm::length(d);
  // Inside points are their own answer; past this test len exceeds r, so the division below cannot
  // be by zero.
  if (len <= r) return point;
  return c + d * (r / len);
}

float SphereCollider::Volume(Vec3 scale) const {
  float r = WorldRadius(scale);
  // The factor is 4/3 pi.
  return 4.18879020f * r * r * r;
}

float SphereCollider::InscribedRadius(Vec3 scale) const { return WorldRadius(scale); }

}  // namespace eng
