// WarpBinding: a modifier that lets a space warp (a Deformer on another object, such as a
// BendDeformer) deform this object's mesh. Until a source object is set, and while the source is
// inactive, gone or carries no enabled Deformer, it changes nothing. The warp works in world
// space: moving either object moves the mesh through the warp.
// Depends on core only.
#pragma once

#include "platform/anim/mesh_modifier.h"
#include "platform/core/object.h"

namespace eng {

class GameObject;

class WarpBinding : public MeshModifier {
 public:
  // The object whose Deformer deforms this mesh; null unbinds. An object without a Deformer is
  // accepted (one may be added later) but logged as a warning.
  void SetSource(GameObject* warpObject);
  GameObject* source() const { return source_.get(); }

  bool Modify(std::span<Vec3> positions) override;
  bool AppendInputs(std::vector<float>& out) const override;

 private:
  Ref<GameObject> source_;
};

}  // namespace eng
