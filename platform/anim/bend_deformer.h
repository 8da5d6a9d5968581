// BendDeformer: bends space about an axis parallel to the deformer's local X axis. In the
// deformer's local frame a straight strip lying along +Z is curled toward +Y: the part of it
// between z = `from` and z = `to` is wrapped onto a circular arc that turns by `angle` degrees
// over that range, and the parts beyond the range carry on straight along the arc's end tangents.
// Points at z = 0 with y = 0 stay where they are, so the deformer's position is the bend's start
// when from = 0. A negative angle curls toward −Y. Its placement (position, rotation, scale) is
// its object's transform; scaling the object scales the bend's range.
// Depends on core only.
#pragma once

#include "platform/anim/deformer.h"

namespace eng {

class BendDeformer : public Deformer {
 public:
  float angle = 90.f;  // degrees turned over [from, to]
  float from = 0.f;    // local z where the bend starts
  float to = 1.f;      // local z where it ends (greater than `from`; otherwise nothing bends)

  Vec3 BendLocal(Vec3 p) const;
  void DeformLocal(std::span<Vec3> points) const override;
  bool AppendInputs(std::vector<float>& out) const override;
};

}  // namespace eng
