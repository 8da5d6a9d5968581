// RaycastMemo: one ray cast that remembers its last answer. Cast again with the same ray (origin,
// direction, length, layers, trigger setting) while nothing on those layers has joined, left,
// moved or changed shape in the active scene's world, it answers from memory instead of
// searching the world; any change gives a fresh cast. For rays repeated every frame from points
// that mostly rest. Depends on physics.
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace eng {

class RaycastMemo {
 public:
  // As Physics::Raycast (triggers as the global setting says).
  bool Cast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask);
  void Forget() { world_ = nullptr; }

 private:
  const PhysicsWorld* world_ = nullptr;  // null: nothing remembered
  uint64_t version_ = 0;
  Vec3 origin_{0.f}, direction_{0.f};
  float maxDistance_ = 0.f;
  uint32_t layerMask_ = 0;
  bool triggers_ = false;
  bool hit_ = false;
  RaycastHit result_;
};

}  // namespace eng
