#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/bullet_util.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace eng {

Collider::Collider() = default;

Collider::~Collider() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool value) {
  if (isTrigger_ == value) return;
  if (PhysicsWorld* w = world_) {
    // A trigger has its own object while a solid lives in its body's shape: join again.
    w->RemoveCollider(this);
    isTrigger_ = value;
    w->AddCollider(this);
  } else {
    isTrigger_ = value;
  }
}

Bounds Collider::bounds() const { return ComputeBounds(pose()); }

Vec3 Collider::ClosestPoint(Vec3 point) const { return ComputeClosestPoint(pose(), point); }

void Collider::ClosestPoints(const ColliderPose& p, const Vec3* points, Vec3* out,
                             size_t count) const {
  ComputeClosestPoints(p, points, out, count);
}

void Collider::ComputeClosestPoints(const ColliderPose& p, const Vec3* points, Vec3* out,
                                    size_t count) const {
  for (size_t i = 0; i < count; ++i) out[i] = ComputeClosestPoint(p, points[i]);
}

int Collider::layer() const { return gameObject().layer(); }
const std::string& Collider::tag() const { return gameObject().tag(); }
bool Collider::CompareTag(std::string_view t) const { return gameObject().CompareTag(t); }

ColliderPose Collider::pose() const {
  const Transform& t = transform();
  return ColliderPose{t.position(), t.rotation(), t.lossyScale()};
}

void Collider::OnEnable() { scene().System<PhysicsWorld>().AddCollider(this); }

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::OnDestroy() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::MarkShapeDirty() {
  shapeDirty_ = true;
  if (world_) world_->dirty_ = true;
}

}  // namespace eng
