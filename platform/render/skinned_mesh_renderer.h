// SkinnedMeshRenderer: draws its own shared mesh morphed by blend-shape weights. Weights run
// 0..100 (100 applies a shape's full offsets); values outside are clamped, and an index the mesh
// has no shape for is ignored with an error. There is no bone skinning.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace eng {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() : Renderer(RendererKind::SkinnedMesh) {}
  explicit SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh)
      : Renderer(RendererKind::SkinnedMesh), mesh_(std::move(mesh)) {}

  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m);

  void SetBlendShapeWeight(int index, float weight);
  float GetBlendShapeWeight(int index) const;  // 0 for unknown indices
  const std::vector<float>& blendShapeWeights() const { return weights_; }

  // The shared mesh with the present weights applied, written into `out` (positions, normals,
  // uv and triangles; no blend shapes).
  void BakeMesh(Mesh& out) const;

  // Grows on every weight or mesh change.
  uint64_t weightsVersion() const { return weightsVersion_; }

  Bounds bounds() const override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<float> weights_;
  uint64_t weightsVersion_ = 1;
  mutable std::vector<Vec3> bakePositions_, bakeNormals_;  // reused by every bake
};

}  // namespace eng
