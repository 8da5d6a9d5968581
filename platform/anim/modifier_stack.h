// ModifierStack: applies the MeshModifiers on its own object (WarpBinding, ...) to the object's
// mesh every frame while the stack is enabled, after animations and tweens have moved things
// (LateUpdate). A frame whose inputs (the mesh, its blend weights, every modifier's settings and
// placement) are all as in the last run is skipped: the deformed mesh already shows them. It draws
// through a private copy of the mesh that it hands to the object's SkinnedMeshRenderer (blend
// shapes and their weights keep working: the modifiers see the blended shape) or MeshFilter; the
// shared mesh itself is never changed. Disabling the stack gives the renderer its shared mesh back.
// Depends on render's mesh, filter and skinned renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class Mesh;
class MeshModifier;
class SkinnedMeshRenderer;

class ModifierStack : public Component {
 public:
  // Runs the modifiers now (LateUpdate does this every frame while enabled).
  void Apply();
  void LateUpdate() { Apply(); }

  // The mesh the renderer draws while the stack is on (null before the first Apply).
  const std::shared_ptr<Mesh>& deformedMesh() const { return output_; }
  // Whether the last Apply changed any position.
  bool deformed() const { return deformed_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Mesh> RendererMesh() const;
  void SetRendererMesh(std::shared_ptr<Mesh> m);
  bool Adopt();
  bool InputsUnchanged(const SkinnedMeshRenderer* skinned);
  void Run(const SkinnedMeshRenderer* skinned);

  std::shared_ptr<Mesh> source_;
  std::shared_ptr<Mesh> output_;
  std::unique_ptr<Mesh> work_;  // for normals of the deformed shape
  std::vector<Vec3> blended_, blendedNormals_, positions_, scratch_;
  std::vector<MeshModifier*> modifiers_;
  std::vector<float> inputs_, lastInputs_;  // what the last run depended on
  bool lastKnown_ = false;                  // whether lastInputs_ tells it all
  uint64_t lastOutputVersion_ = 0;
  bool deformed_ = false;
};

}  // namespace eng
