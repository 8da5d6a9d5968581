/*
 * Ties a collider component to its scene's PhysicsWorld and answers geometry queries from the
 * transform as it stands. Enabling joins the world; disabling, destroying and the destructor leave
 * it. The shared state is proxy_, non-null only during membership, so every path that reaches the
 * world through it tests it first.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/bullet_util.h"
#include "platform/physics/physics_proxies.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace eng {

Collider::Collider() = default;

Collider::~Collider() {
  if (proxy_) proxy_->world->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool value) {
  if (isTrigger_ == value) return;
  if (proxy_) {
    PhysicsWorld* w = proxy_->world;
    // A trigger has its own object while a solid lives in its body's shape: join again.
    w->RemoveCollider(this);
    // The flag changes between leaving and joining, so the world removes the collider as its old
    // kind and adds it as the new one.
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
  if (proxy_) proxy_->world->RemoveCollider(this);
}

// Whichever of OnDisable, OnDestroy and the destructor comes first does the removal; the others
// then find proxy_ null.
void Collider::OnDestroy() {
  if (proxy_) proxy_->world->RemoveCollider(this);
}

// Out of a world there is nothing to rebuild: joining builds the shape afresh.
void Collider::MarkShapeDirty() {
  if (!proxy_) return;
  // The proxy's flag marks this one shape, the world's that something is pending.
  proxy_->shapeDirty = true;
  proxy_->world->dirty_ = true;
}

Rigidbody* Collider::attachedRigidbody() const { return proxy_ ? proxy_->body : nullptr; }

}  // namespace eng
