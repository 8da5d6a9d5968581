// Layers and pair rules: which Bullet objects may meet (the broadphase filter and the
// near-phase callback), the collision groups and masks of colliders and bodies, and the
// per-layer stamps that tell queries whether anything on their layers changed.
#include <algorithm>
#include <bit>

#include "platform/physics/physics.h"
#include "platform/physics/physics_proxies.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_internal.h"

namespace eng {

namespace bt {

namespace {

struct LayerFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    return StaticPairAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                             static_cast<btCollisionObject*>(p1->m_clientObject));
  }
};

}  // namespace

std::unique_ptr<btOverlapFilterCallback> MakeLayerFilter() {
  return std::make_unique<LayerFilter>();
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!PairAllowed(a, b)) {
    // A pair that may not meet now keeps no stale manifold for when it may again.
    if (pair.m_algorithm) {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace bt

using namespace bt;

uint32_t PhysicsWorld::GroupOf(const Collider* c) const { return LayerBit(c->proxy_->cachedLayer); }

uint32_t PhysicsWorld::MaskOfGroup(uint32_t group) const {
  uint32_t mask = 0;
  for (int l = 0; l < Physics::kLayerCount; ++l)
    if (group & (1u << l)) mask |= Physics::GetLayerCollisionMask(l);
  return mask;
}

void PhysicsWorld::BodyGroupMask(const Rigidbody* b, uint32_t& group, uint32_t& mask) const {
  group = 0;
  for (const Collider* c : b->proxy_->solids)
    if (c->proxy_->shape) group |= GroupOf(c);
  mask = MaskOfGroup(group);
}

namespace {
uint64_t g_queryStamp = 0;  // worlds live on one thread
}  // namespace

void PhysicsWorld::Touch(int layer) {
  layerStamp_[static_cast<size_t>(layer & 31)] = ++g_queryStamp;
}

void PhysicsWorld::TouchBody(const Rigidbody* b) {
  for (const Collider* c : b->proxy_->solids) Touch(c->proxy_->cachedLayer);
}

uint64_t PhysicsWorld::QueryVersion(uint32_t layerMask) {
  EnsureSynced();
  uint64_t v = 0;
  for (uint32_t m = layerMask; m != 0; m &= m - 1)
    v = std::max(v, layerStamp_[static_cast<size_t>(std::countr_zero(m))]);
  return v;
}

}  // namespace eng
