// SphereCollider: a sphere given by centre and radius in the object's local frame; the radius
// grows with the largest axis of the object's scale.
#pragma once

#include "platform/physics/collider.h"

namespace eng {

class SphereCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, Vec3& centerOffset) const override;
  Bounds ComputeBounds(const ColliderPose& p) const override;
  Vec3 ComputeClosestPoint(const ColliderPose& p, Vec3 point) const override;
  float Volume(Vec3 scale) const override;
  float InscribedRadius(Vec3 scale) const override;

 private:
  float WorldRadius(Vec3 scale) const;
  Vec3 center_{0.f};
  float radius_ = 0.5f;
};

}  // namespace eng
