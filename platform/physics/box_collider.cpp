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
  return std::make_unique<btBoxShape>(bt::ToBt(glm::abs(size_ * scale) * 0.5f));
}

Bounds BoxCollider::ComputeBounds(const ColliderPose& p) const {
  Bounds b;
  b.center = p.position + p.rotation * (center_ * p.scale);
  b.extents = shape::RotatedExtents(p.rotation, glm::abs(size_ * p.scale) * 0.5f);
  return b;
}

Vec3 BoxCollider::ComputeClosestPoint(const ColliderPose& p, Vec3 point) const {
  Vec3 c = p.position + p.rotation * (center_ * p.scale);
  Vec3 h = glm::abs(size_ * p.scale) * 0.5f;
  Vec3 q = glm::inverse(p.rotation) * (point - c);
  Vec3 clamped = glm::clamp(q, -h, h);
  if (clamped == q) return point;  // inside
  return c + p.rotation * clamped;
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
