// The world's private state for each collider and rigid body that has joined it: the Bullet
// objects and shapes, dirty flags, and the poses and stamps the last sync saw. A PhysicsWorld
// owns one proxy per member; the component holds a pointer to it while it is a member (null
// otherwise), so the component headers show only their API. Not part of the module's interface:
// included by the physics sources only. Depends on core and Bullet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btCompoundShape;

namespace eng {

class Collider;
class PhysicsWorld;
class Rigidbody;

struct ColliderProxy {
  ColliderProxy();
  ~ColliderProxy();
  ColliderProxy(const ColliderProxy&) = delete;
  ColliderProxy& operator=(const ColliderProxy&) = delete;

  PhysicsWorld* world = nullptr;
  Rigidbody* body = nullptr;  // the body it moves with, null when static
  int childIndex = -1;        // index among the body's solid colliders
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object when static or a trigger
  Vec3 builtScale{0.f};
  Vec3 centerOffset{0.f};
  bool shapeDirty = true;
  int cachedLayer = 0;
  uint32_t epoch = 0;  // new on every join, so contacts from before a rejoin read as gone
  size_t worldIndex = 0;
  const void* parentAtAttach = nullptr;
  Vec3 lastPosition{0.f};
  Quat lastRotation{1.f, 0.f, 0.f, 0.f};
  bool movedThisStep = false;
  uint64_t poseStamp = 0;  // the transform's change stamp when the last sync read its pose
  bool wantsContacts = false;
  size_t componentCount = static_cast<size_t>(-1);
  size_t bodyComponentCount = static_cast<size_t>(-1);
};

struct BodyProxy {
  BodyProxy();
  ~BodyProxy();
  BodyProxy(const BodyProxy&) = delete;
  BodyProxy& operator=(const BodyProxy&) = delete;

  PhysicsWorld* world = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;
  std::vector<Collider*> solids;
  std::vector<Collider*> triggers;
  bool shapeDirty = true;
  bool direct = false;  // the single solid's shape is the body's shape (no compound)
  size_t worldIndex = 0;
  bool kindDirty = true;

  Vec3 lastPosition{0.f};
  Quat lastRotation{1.f, 0.f, 0.f, 0.f};
  // The transform's world pose as the last sync read it, and its change stamp then.
  uint64_t poseStamp = 0;
  Vec3 syncedPosition{0.f};
  Quat syncedRotation{1.f, 0.f, 0.f, 0.f};
  // The last pose WriteBack wrote and the transform's stamp right after: an unmoved body is
  // not written again.
  uint64_t writtenStamp = 0;
  Vec3 writtenPosition{0.f};
  Quat writtenRotation{1.f, 0.f, 0.f, 0.f};
  float dampingDt = -1.f, dampingDrag = -1.f, dampingAngular = -1.f;
  float inscribedRadius = 0.f;
  Vec3 inertia{1.f};
  bool inBullet = false;
  bool convexDirect = false;
};

}  // namespace eng
