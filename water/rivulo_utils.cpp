/*
 * Encloses a transformed box and turns two orientations into a turning speed, keeping no state and
 * reading only the fixed step length.
 */
#include "water/rivulo_utils.h"

#include "platform/core/engine.h"

namespace water {

eng::Bounds RivuloUtils::TransformBounds(const eng::Bounds& inBounds, const eng::Mat4& matrix) {
  const eng::Vec3 m = inBounds.min();
  const eng::Vec3 n = inBounds.max();
  eng::Vec3 lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    const eng::Vec3 ca(matrix[a]);
    const eng::Vec3 pa = ca * m[a];
    const eng::Vec3 qa = ca * n[a];
    // A negative matrix entry swaps the two ends, so each product is sorted: -2 times [1, 3] gives
    // lo -6 and hi -2.
    lo[a] = glm::min(pa, qa);
    hi[a] = glm::max(pa, qa);
  }
  const eng::Vec3 t(matrix[3]);
  return eng::Bounds::FromMinMax(t + ((lo[0] + lo[1]) + lo[2]), t + ((hi[0] + hi[1]) + hi[2]));
}

eng::Vec3 RivuloUtils::GetAngularVelocity(eng::Quat oldQuat, eng::Quat newQuat) {
  return GetAngularVelocity(oldQuat, newQuat, eng::Time::fixedDeltaTime());
}

eng::Vec3 RivuloUtils::GetAngularVelocity(eng::Quat oldQuat, eng::Quat newQuat,
                                          float fixedDeltaTime) {
  const eng::Quat& a = newQuat;
  const float bx = -oldQuat.x, by = -oldQuat.y, bz = -oldQuat.z, bw = oldQuat.w;
  const float dx = a.w * bx + a.x * bw + a.y * bz - a.z * by;
  const float dy = a.w * by + a.y * bw + a.z * bx - a.x * bz;
  const float dz = a.w * bz + a.z * bw + a.x * by - a.y * bx;
  // For unit quaternions the vector part is axis * sin(angle / 2): 0.1 rad in 0.02 s gives 100 *
  // 0.04998 = 4.998 rad/s, near the exact 5.
  const float s = 2.f / fixedDeltaTime;
  return {s * dx, s * dy, s * dz};
}

}  // namespace water
