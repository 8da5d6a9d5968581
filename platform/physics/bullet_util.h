// Private helpers shared by the physics sources: conversions between the engine's maths and
// Bullet's, and the tags kept on Bullet collision objects. Not part of the module's interface.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "platform/core/math.h"

namespace eng::bt {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform Pose(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// Flags kept in btCollisionObject::userIndex. userIndex2 holds the owning body's instance id
// (0 for none) so that a body's own colliders never pair with each other.
enum ObjectFlags : int {
  kIsBody = 1,   // the object is a Rigidbody's btRigidBody (userPointer: Rigidbody*)
  kHasBody = 2,  // it moves with a rigid body (the body itself or one of its triggers)
  kTrigger = 4,  // a trigger collider's own object (userPointer: Collider*)
  kNoShape = 8,  // a body without solid colliders: takes part in nothing
};

inline uint32_t LayerBit(int layer) { return 1u << (static_cast<unsigned>(layer) & 31u); }

}  // namespace eng::bt
