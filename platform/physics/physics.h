// Physics: the static face of the rigid-body simulation that components call: ray casts and box
// overlaps against the active scene's PhysicsWorld, the process-wide layer collision matrix,
// gravity and the trigger setting of queries. Depends on core (engine, maths, bounds).
//
// The layer matrix is process-wide (as the scene builder sets it, it outlives scene reloads);
// every scene's world applies a change before its next step or query.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Collider;
class Rigidbody;
class PhysicsWorld;

// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};  // unit surface normal at the hit
  float distance = 0.f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
};

namespace Physics {

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr float kInfinity = 3.4028235e38f;

// Closest hit of the ray from origin along direction (normalised here) within maxDistance, on
// colliders whose layer is in layerMask. A zero direction hits nothing. Mesh triangles are hit
// from both sides. Queries use the active scene's world; with no engine or world they find
// nothing (PhysicsWorld has the same queries for an explicit world).
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = kAllLayers);

// Colliders on layerMask that overlap the oriented box; `results` is cleared and filled, each
// collider once, ordered by instance identity. Returns their number.
int OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
               std::vector<Collider*>& results,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Collision matrix. Layers outside 0..31 are the caller's mistake (ENG_ASSERT) and in release
// change nothing.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
uint32_t GetLayerCollisionMask(int layer);  // bit b set: `layer` collides with layer b
void ResetLayerCollisionMatrix();           // everything collides with everything
uint32_t layerMatrixVersion();              // changes with every matrix edit

// Global setting of queries for QueryTriggerInteraction::UseGlobal. Default true.
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool value);

Vec3 gravity();  // default (0, -9.81, 0)
void SetGravity(Vec3 g);

// Pushes transform changes of static and kinematic colliders into the active scene's world now
// (they are pushed anyway before every step and before the first query after a step or after a
// collider or body joined the world).
void SyncTransforms();

}  // namespace Physics

}  // namespace eng
