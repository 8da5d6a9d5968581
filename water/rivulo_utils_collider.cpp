// The part of RivuloUtils that asks the physics about a collider.
#include "platform/physics/collider.h"
#include "water/rivulo_utils.h"

namespace water {

bool RivuloUtils::IsPointInsideCollider(const eng::Collider& collider, eng::Vec3 point) {
  return IsNearestPointInside(collider.ClosestPoint(point), point);
}

}  // namespace water
