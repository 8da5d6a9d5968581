// Private to the physics sources: the rules that decide which Bullet objects may meet, the
// world's contact and event records, and small checks the world's parts share. Not part of the
// module's interface. Depends on core and Bullet.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/physics/bullet_util.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace eng::bt {

// Requested rotations are used exactly as given unless they are visibly off unit length.
inline Quat Unit(Quat q) {
  float d = glm::dot(q, q);
  return std::fabs(d - 1.f) < 1e-5f ? q : glm::normalize(q);
}

inline bool FinitePose(Vec3 p, Quat q) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) &&
         std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool IsDynamicBody(const btCollisionObject* o) {
  return (o->getUserIndex() & kIsBody) && !o->isStaticOrKinematicObject();
}

// Rules that do not change while objects stay in the world: a body's own colliders never meet,
// two static colliders never meet, and a body without solid colliders meets nothing.
inline bool StaticPairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  int fa = a->getUserIndex(), fb = b->getUserIndex();
  if ((fa | fb) & kNoShape) return false;
  int ba = a->getUserIndex2(), bb = b->getUserIndex2();
  if (ba != 0 && ba == bb) return false;
  return ((fa | fb) & kHasBody) != 0;
}

// Rules that follow the kinematic flag, checked every step: triggers meet anything that moves
// with a body; solids meet when one side is physics-driven or both are bodies (kinematic pairs
// touch, though neither pushes the other; their contacts are reported only on request).
inline bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  if (!StaticPairAllowed(a, b)) return false;
  int fa = a->getUserIndex(), fb = b->getUserIndex();
  if ((fa | fb) & kTrigger) return true;
  if (IsDynamicBody(a) || IsDynamicBody(b)) return true;
  return (fa & kHasBody) && (fb & kHasBody);
}

// The broadphase filter (layer bits and the rules above that never change for a pair) and the
// near-phase callback (the rules that follow the kinematic flag); both in world_layers.cpp.
std::unique_ptr<btOverlapFilterCallback> MakeLayerFilter();
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info);

inline bool Alive(const Collider* c) {
  return c && c->inWorld() && !c->gameObject().destroyed() && c->gameObject().activeInHierarchy();
}

}  // namespace eng::bt

namespace eng {

struct PhysicsWorld::Contact {
  uint64_t key;
  Ref<Collider> a, b;  // a has the lower instance id
  uint32_t epochA, epochB;
  bool trigger;
  Vec3 point, normal;  // normal from b toward a
  uint32_t order;      // manifold order: the first of a pair's manifolds wins
};

struct PhysicsWorld::BodyChild {
  Collider* c;
  Vec3 pos;
  Quat rot;
  float volume;
};

struct PhysicsWorld::Event {
  enum Kind { CollisionExit, TriggerExit, CollisionEnter, TriggerEnter } kind;
  Ref<Collider> a, b;
  Vec3 point, normal;
};

}  // namespace eng
