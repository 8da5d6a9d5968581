// CapsuleCollider: a capsule along a local axis (0 X, 1 Y, 2 Z) with centre, radius and total
// height (end to end, caps included); a height below two radii makes it a sphere.
#pragma once

#include "platform/physics/collider.h"

namespace eng {

class CapsuleCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  int direction() const { return direction_; }
  void SetDirection(int axis);  // 0, 1 or 2; another is ENG_ASSERT (ignored in release)

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, Vec3& centerOffset) const override;
  Bounds ComputeBounds(const ColliderPose& p) const override;
  Vec3 ComputeClosestPoint(const ColliderPose& p, Vec3 point) const override;
  float Volume(Vec3 scale) const override;
  float InscribedRadius(Vec3 scale) const override;

 private:
  // World radius and half the length of the inner segment for a scale.
  void Dimensions(Vec3 scale, float& r, float& halfSegment) const;
  Vec3 center_{0.f};
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace eng
