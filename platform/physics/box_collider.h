// BoxCollider: a box given by its centre and size in the object's local frame.
#pragma once

#include "platform/physics/collider.h"

namespace eng {

class BoxCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, Vec3& centerOffset) const override;
  Bounds ComputeBounds(const ColliderPose& p) const override;
  Vec3 ComputeClosestPoint(const ColliderPose& p, Vec3 point) const override;
  void ComputeClosestPoints(const ColliderPose& p, const Vec3* points, Vec3* out,
                            size_t count) const override;
  float Volume(Vec3 scale) const override;
  float InscribedRadius(Vec3 scale) const override;

 private:
  Vec3 center_{0.f};
  Vec3 size_{1.f};
};

}  // namespace eng
