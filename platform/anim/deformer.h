// Deformer: a space warp, a scene object whose transform places a deformation in the world. Mesh
// objects take part through a WarpBinding naming the deformer's object as its source; their
// ModifierStack then runs the deformation on their mesh every frame.
// Depends on core only.
#pragma once

#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class Deformer : public Component {
 public:
  // Deforms points given in this deformer's local frame, in place.
  virtual void DeformLocal(std::span<Vec3> points) const = 0;
  // Appends every setting the deformation depends on; false when it cannot tell.
  virtual bool AppendInputs(std::vector<float>& out) const {
    (void)out;
    return false;
  }
};

}  // namespace eng
