// The part of RivuloUtils that asks the physics about a collider.
#include "platform/physics/collider.h"
#include "water/rivulo_utils.h"

namespace water {

bool RivuloUtils::IsPointInsideCollider(const eng::Collider& collider, eng::Vec3 point) {
  const eng::Vec3 q = collider.ClosestPoint(point);
  const eng::Vec3 d = q - point;
  return glm::dot(d, d) < epsilon;
}

}  // namespace water
