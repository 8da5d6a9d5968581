/*
 * Forwards ray casts, box overlaps and transform syncs to the active scene's world, and holds the
 * process-wide layer masks, gravity and trigger default. Without an active world the queries find
 * nothing and a sync does nothing, but the settings can still be read and changed. Matrix edits
 * raise a version number that a world can compare with the one it last saw.
 */
#include "platform/physics/physics.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/physics_world.h"

namespace eng {

namespace {

struct Settings {
  // Bit b of masks[a] means a collides with b; edits keep masks[b] in step.
  uint32_t masks[Physics::kLayerCount];
  uint32_t version = 1;
  bool hitTriggers = true;
  Vec3 gravity{0.f, -9.81f, 0.f};
  Settings() { Reset(); }
  void Reset() {
    for (uint32_t& m : masks) m = Physics::kAllLayers;
  }
};

// Built on first call, so it is ready even for callers running during static initialisation.
Settings& S() {
  static Settings s;
  return s;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < Physics::kLayerCount; }

}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}

int Collision::layer() const { return gameObject ? gameObject->layer() : 0; }

namespace Physics {

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
             QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Active();
  return w && w->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  return Raycast(origin, direction, maxDistance, layerMask, hit);
}

int OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
               std::vector<Collider*>& results, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Active();
  if (!w) {
    // Drops results left from an earlier call, so the list matches the returned 0.
    results.clear();
    return 0;
  }
  return w->OverlapBox(center, halfExtents, orientation, layerMask, results, triggers);
}

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ENG_ASSERT(ValidLayer(layer1) && ValidLayer(layer2),
                  "IgnoreLayerCollision: layers must be 0..31 (got " + std::to_string(layer1) +
                      ", " + std::to_string(layer2) + ")"))
    return;
  Settings& s = S();
  // Layers 3 and 5: masks[3] changes bit 5 and masks[5] changes bit 3. Equal layers touch one bit
  // of one mask.
  uint32_t a = 1u << layer1, b = 1u << layer2;
  uint32_t before1 = s.masks[layer1], before2 = s.masks[layer2];
  if (ignore) {
    s.masks[layer1] &= ~b;
    s.masks[layer2] &= ~a;
  } else {
    s.masks[layer1] |= b;
    s.masks[layer2] |= a;
  }
  // Repeating a setting already in force leaves the version alone, so it does not pass for an
  // edit.
  if (s.masks[layer1] != before1 || s.masks[layer2] != before2) ++s.version;
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
  // An invalid layer reads as not ignored, and never reaches the index or shift below.
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
  return (S().masks[layer1] & (1u << layer2)) == 0;
}

// The index wraps to stay inside the array: 33 reads layer 1.
uint32_t GetLayerCollisionMask(int layer) { return S().masks[static_cast<unsigned>(layer) & 31u]; }

void ResetLayerCollisionMatrix() {
  // Restores the masks only; gravity, the trigger setting and the version keep their values.
  S().Reset();
  ++S().version;
}

uint32_t layerMatrixVersion() { return S().version; }

bool queriesHitTriggers() { return S().hitTriggers; }
void SetQueriesHitTriggers(bool value) { S().hitTriggers = value; }

Vec3 gravity() { return S().gravity; }
void SetGravity(Vec3 g) { S().gravity = g; }

void SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Active()) w->SyncTransforms();
}

}  // namespace Physics

}  // namespace eng
