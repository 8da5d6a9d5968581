/*
 * Stores blend-shape weights for a shared mesh and derives two things from them: a morphed copy of
 * the mesh (BakeMesh) and a world box large enough for the morphed shape (bounds). The shared mesh
 * itself is not modified. Changes raise a version counter, so a user of the baked result can tell
 * when it is out of date.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace eng {

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> m) {
  mesh_ = std::move(m);
  // Nothing is compared here: setting the same mesh again also counts as a change.
  ++weightsVersion_;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (!mesh_ || index < 0 || index >= mesh_->blendShapeCount()) {
    Log::Error("SkinnedMeshRenderer on '" + gameObject().name() + "': no blend shape " +
               std::to_string(index));
    return;
  }
  weight = std::clamp(weight, 0.f, 100.f);
  // The weights are allocated on the first valid set; until then GetBlendShapeWeight answers 0 for
  // every shape.
  if (weights_.size() <= static_cast<size_t>(index))
    weights_.resize(static_cast<size_t>(mesh_->blendShapeCount()), 0.f);
  // Compared after clamping, so setting 120 on a weight already at 100 leaves the version alone
  // and causes no needless rebake.
  if (weights_[static_cast<size_t>(index)] != weight) {
    weights_[static_cast<size_t>(index)] = weight;
    ++weightsVersion_;
  }
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= weights_.size()) return 0.f;
  return weights_[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  if (!mesh_) {
    out.Clear();
    return;
  }
  mesh_->ApplyBlendShapes(weights_, bakePositions_, bakeNormals_);
  // The offsets are already in the baked vertices, so shapes left in `out` from earlier use must
  // go.
  if (out.blendShapeCount() > 0) out.ClearBlendShapes();
  out.SetVertices(bakePositions_);
  out.SetNormals(bakeNormals_);
  out.SetUVs(mesh_->uv());
  out.SetColors(mesh_->colors());
  out.SetSubMeshCount(mesh_->subMeshCount());
  for (int s = 0; s < mesh_->subMeshCount(); ++s) out.SetTriangles(mesh_->triangles(s), s);
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!mesh_) return Bounds{transform().position(), Vec3(0.f)};
  // The shapes may push vertices out of the rest pose's box: grow it by the largest offsets.
  Bounds b = mesh_->bounds();
  for (int s = 0; s < mesh_->blendShapeCount(); ++s) {
    float w = GetBlendShapeWeight(s) * 0.01f;
    if (w <= 0.f) continue;
    Vec3 grow(0.f);
    for (const Vec3& d : mesh_->GetBlendShape(s).deltaVertices) grow = glm::max(grow, glm::abs(d));
    // Growth adds up over the shapes, since several can push the same way. At weight 50, a largest
    // x offset of 0.4 adds 0.4 * 0.5 = 0.2 to the x half-size.
    b.extents += grow * w;
  }
  return TransformBounds(transform().localToWorldMatrix(), b);
}

}  // namespace eng
