// Queries: ray casts and box overlaps against the synced world, filtered by layer mask and by
// whether triggers count.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/physics_proxies.h"
#include "platform/physics/world_internal.h"

namespace eng {

using namespace bt;

namespace {

bool HitTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
}

// A coarse test per Bullet object. A body's group joins the layers of all its shaped solids, so
// with solids on layers 3 and 5 a query for 5 lets the whole body through; the callbacks then
// check the layer of the collider actually hit.
bool ProxyPasses(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  int f = o->getUserIndex();
  if (f & kNoShape) return false;
  if ((f & kTrigger) && !triggers) return false;
  return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
  float len = glm::length(direction);
  // Written as negations so that NaN fails too. On false, hit is left untouched.
  if (!(len > 0.f) || !(maxDistance > 0.f) || !std::isfinite(len)) return false;
  EnsureSynced();
  Vec3 dir = direction / len;
  // The cap turns an infinite distance into a finite end point for Bullet.
  float dist = std::min(maxDistance, 1e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);

  struct Callback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    // Replaces Bullet's group and mask test, so the layer collision matrix has no say in queries.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return ProxyPasses(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = world->Resolve(r.m_collisionObject, index);
      // Returning the fraction unchanged keeps a refused hit from shortening the ray, so colliders
      // behind it can still be found.
      if (!c || !(mask & LayerBit(c->proxy_->cachedLayer))) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      collider = c;
      normal = normalInWorld
                   ? r.m_hitNormalLocal
                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.triggers = HitTriggers(triggers);
  world_->rayTest(from, to, cb);
  if (!cb.collider) return false;
  float f = cb.m_closestHitFraction;
  // The fraction runs along the capped ray: 0.25 of a distance of 20 is a hit at 5.
  hit.distance = f * dist;
  hit.point = origin + dir * hit.distance;
  Vec3 nrm = ToVec(cb.normal);
  float nl = glm::length(nrm);
  hit.normal = nl > 0.f ? nrm / nl : Vec3(0.f);
  hit.collider = cb.collider;
  return true;
}

// Results are replaced, not appended to, and come back in instance id order whatever order Bullet
// reports contacts in.
int PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
                             std::vector<Collider*>& results, QueryTriggerInteraction triggers) {
  results.clear();
  EnsureSynced();
  // Negative half extents count as their absolute size.
  btBoxShape box(ToBt(glm::abs(halfExtents)));
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(Pose(center, glm::normalize(orientation)));
  // The probe meets everything a body would, whatever the matrix says.
  probe.setUserIndex(kHasBody);

  struct Callback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world;
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    std::vector<Collider*>* out;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return ProxyPasses(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      // Bullet may also report points that are near but still apart; only touching or overlapping
      // ones count.
      if (cp.getDistance() > 0.f) return 0;
      // The probe can arrive on either side of the pair, so both the other object and its index
      // are picked accordingly.
      bool first = w0->getCollisionObject() == probe;
      const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
      Collider* c = world->Resolve(other, first ? i1 : i0);
      if (!c || !(mask & LayerBit(c->proxy_->cachedLayer))) return 0;
      // One collider can yield several contact points but is listed once.
      if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
      return 0;
    }
  } cb;
  cb.world = this;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = HitTriggers(triggers);
  cb.out = &results;
  world_->contactTest(&probe, cb);
  std::sort(results.begin(), results.end(), [](const Collider* a, const Collider* b) {
    return a->GetInstanceID() < b->GetInstanceID();
  });
  return static_cast<int>(results.size());
}

}  // namespace eng
