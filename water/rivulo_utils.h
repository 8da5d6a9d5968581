// RivuloUtils: geometric helpers of the water coupling: the box enclosing a transformed box, the
// velocity of a point of a rigid motion, an angular velocity from two orientations, and whether
// a point lies inside (or within sqrt(epsilon) of) a collider. Depends on platform/core; the
// collider test needs platform/physics.
#pragma once

#include "platform/core/geometry.h"
#include "platform/core/math.h"

namespace eng {
class Collider;
}

namespace water {

class RivuloUtils {
 public:
  // The axis-aligned box enclosing `inBounds` after transformation by `matrix`.
  static eng::Bounds TransformBounds(const eng::Bounds& inBounds, const eng::Mat4& matrix);
  // True when the collider's nearest point to `point` is closer than sqrt(epsilon).
  static bool IsPointInsideCollider(const eng::Collider& collider, eng::Vec3 point);
  // The same test on a nearest point already asked of the collider.
  static bool IsNearestPointInside(eng::Vec3 nearest, eng::Vec3 point) {
    const eng::Vec3 d = nearest - point;
    return glm::dot(d, d) < epsilon_;
  }
  static eng::Vec3 VelocityAtPoint(eng::Vec3 point, eng::Vec3 center, eng::Vec3 angularVelocity,
                                   eng::Vec3 linearVelocity) {
    const eng::Vec3 a = angularVelocity;
    const eng::Vec3 b = point - center;
    const eng::Vec3 cross(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return cross + linearVelocity;
  }
  // (2 / fixedDeltaTime) times the vector part of newQuat * conjugate(oldQuat); exact for small
  // turns only, and the sign of the turn's w is not corrected.
  static eng::Vec3 GetAngularVelocity(eng::Quat oldQuat, eng::Quat newQuat);
  // The same with an explicit step length.
  static eng::Vec3 GetAngularVelocity(eng::Quat oldQuat, eng::Quat newQuat, float fixedDeltaTime);

  static float Epsilon() { return epsilon_; }

 private:
  static inline float epsilon_ = 0.001f;
};

}  // namespace water
