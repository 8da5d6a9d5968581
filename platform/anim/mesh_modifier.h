// MeshModifier: one entry of a ModifierStack, a component on the mesh's own object. The stack
// hands every modifier the mesh's positions (after blend shapes, in the object's local frame) in
// the order the modifiers were added to the object.
// Depends on core only.
#pragma once

#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class MeshModifier : public Component {
 public:
  // Changes `positions` in place; returns false when it left them alone.
  virtual bool Modify(std::span<Vec3> positions) = 0;
  // Appends every value its result depends on besides the positions, so that the stack can skip
  // a frame whose inputs are all as before; false when it cannot tell (it then runs every frame).
  virtual bool AppendInputs(std::vector<float>& out) const {
    (void)out;
    return false;
  }
};

}  // namespace eng
