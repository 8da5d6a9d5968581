/*
 * Replays the stored answer while the world pointer, its QueryVersion stamp, the trigger setting
 * and the arguments all equal those of the last cast; otherwise casts again and stores both.
 */
#include "platform/physics/raycast_memo.h"

#include "platform/physics/physics_world.h"

namespace eng {

bool RaycastMemo::Cast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                       uint32_t layerMask) {
  PhysicsWorld* w = PhysicsWorld::Active();
  if (!w) {
    world_ = nullptr;
    return false;
  }
  const bool triggers = Physics::queriesHitTriggers();
  // Taken before the cast, since it pushes pending moves that the ray must see.
  const uint64_t version = w->QueryVersion(layerMask);
  if (world_ == w && version == version_ && origin == origin_ && direction == direction_ &&
      maxDistance == maxDistance_ && layerMask == layerMask_ && triggers == triggers_) {
    // A miss is remembered too, and leaves hit untouched.
    if (hit_) hit = result_;
    return hit_;
  }
  RaycastHit fresh;
  hit_ = w->Raycast(origin, direction, maxDistance, layerMask, fresh);
  result_ = fresh;
  if (hit_) hit = fresh;
  world_ = w;
  version_ = version;
  origin_ = origin;
  direction_ = direction;
  maxDistance_ = maxDistance;
  layerMask_ = layerMask;
  triggers_ = triggers;
  return hit_;
}

}  // namespace eng
