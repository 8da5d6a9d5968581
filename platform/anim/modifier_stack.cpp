/*
 * Redraws an object's mesh through a private copy. Apply first makes sure the renderer holds that
 * copy, then gathers the modifiers, compares their inputs with those of the last run, and only on
 * a difference rebuilds the positions and normals. Three meshes take part: source_ is read and
 * never written, output_ is what the renderer draws, and work_ exists to compute normals.
 */
#include "platform/anim/modifier_stack.h"

#include "platform/anim/mesh_modifier.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace eng {

// The skinned renderer wins over the filter here and in SetRendererMesh; both must choose in the
// same order, or the copy would be handed to one component and looked for on the other.
std::shared_ptr<Mesh> ModifierStack::RendererMesh() const {
  if (auto* s = GetComponent<SkinnedMeshRenderer>()) return s->sharedMesh();
  if (auto* f = GetComponent<MeshFilter>()) return f->sharedMesh();
  return nullptr;
}

void ModifierStack::SetRendererMesh(std::shared_ptr<Mesh> m) {
  if (auto* s = GetComponent<SkinnedMeshRenderer>())
    s->SetSharedMesh(std::move(m));
  else if (auto* f = GetComponent<MeshFilter>())
    f->SetSharedMesh(std::move(m));
}

bool ModifierStack::Adopt() {
  std::shared_ptr<Mesh> current = RendererMesh();
  if (!current) return false;
  // Finding our own copy means nothing was replaced. Without this test the copy would become the
  // source and deformations would pile up on each other.
  if (current == output_) return true;
  // A new mesh (first use, or someone gave the renderer another one): draw a copy of it.
  source_ = std::move(current);
  output_ = std::make_shared<Mesh>(*source_);
  output_->name += " (deformed)";
  output_->MarkDynamic();
  work_ = std::make_unique<Mesh>();
  work_->SetVertices(source_->vertices());
  // Triangles are set once per source mesh, while Run refreshes the vertices before each normal
  // calculation.
  std::vector<uint32_t> all;
  source_->GetAllTriangles(all);
  work_->SetTriangles(all);
  const size_t n = source_->vertices().size();
  blended_.reserve(n);
  blendedNormals_.reserve(n);
  positions_.reserve(n);
  scratch_.reserve(n);
  modifiers_.reserve(4);
  inputs_.reserve(64);
  lastInputs_.reserve(64);
  // Forgetting the last inputs forces a run on the new copy, even if they happen to compare equal.
  lastKnown_ = false;
  deformed_ = false;
  SetRendererMesh(output_);
  return true;
}

void ModifierStack::OnEnable() { Adopt(); }

void ModifierStack::OnDisable() {
  // The source goes back only if the renderer still draws our copy, so a mesh assigned by someone
  // else in the meantime is kept.
  if (output_ && RendererMesh() == output_) SetRendererMesh(source_);
  deformed_ = false;
  lastKnown_ = false;
}

bool ModifierStack::InputsUnchanged(const SkinnedMeshRenderer* skinned) {
  inputs_.clear();
  // Versions in 16-bit parts, each exact as a float.
  auto version = [this](uint64_t v) {
    for (int shift = 0; shift < 64; shift += 16)
      inputs_.push_back(static_cast<float>((v >> shift) & 0xffff));
  };
  version(source_->version());
  version(skinned ? skinned->weightsVersion() : 0);
  bool known = true;
  for (MeshModifier* m : modifiers_) {
    inputs_.push_back(m->enabled() ? 1.f : 0.f);
    // AppendInputs stands left of && so that it is called even after an earlier modifier answered
    // false.
    if (m->enabled()) known = m->AppendInputs(inputs_) && known;
  }
  // The output mesh changed by someone else is redone as well.
  const bool same =
      known && lastKnown_ && output_->version() == lastOutputVersion_ && inputs_ == lastInputs_;
  // Swapping keeps both vectors' storage for the next frame.
  lastInputs_.swap(inputs_);
  lastKnown_ = known;
  return same;
}

void ModifierStack::Apply() {
  if (!Adopt()) return;
  const auto* skinned = GetComponent<SkinnedMeshRenderer>();
  // The raw pointers are collected afresh on every call, so added or removed modifiers are picked
  // up.
  modifiers_.clear();
  gameObject().GetComponents<MeshModifier>(modifiers_);
  if (InputsUnchanged(skinned)) return;
  Run(skinned);
  // Taken after Run, whose own writes to the output must not look like a foreign change next
  // frame.
  lastOutputVersion_ = output_->version();
}

void ModifierStack::Run(const SkinnedMeshRenderer* skinned) {
  const Mesh& src = *source_;
  if (skinned)
    src.ApplyBlendShapes(skinned->blendShapeWeights(), blended_, blendedNormals_);
  else
    blended_.assign(src.vertices().begin(), src.vertices().end());
  positions_.assign(blended_.begin(), blended_.end());

  bool changed = false;
  // Modify comes before || so that each enabled modifier runs, whatever the earlier ones returned.
  for (MeshModifier* m : modifiers_)
    if (m->enabled()) changed = m->Modify(positions_) || changed;

  if (!changed) {
    // The copy still shows the previous deformation, so it is set back to the undeformed source
    // once.
    if (deformed_) {
      output_->SetVertices(src.vertices());
      output_->SetNormals(src.normals());
    }
    deformed_ = false;
    return;
  }
  work_->SetVertices(positions_);
  work_->RecalculateNormals();
  const std::vector<Vec3>& normals = work_->normals();
  if (!skinned) {
    output_->SetVertices(positions_);
    output_->SetNormals(normals);
  } else {
    // The renderer adds the weighted shape offsets to what it is given; hand it the deformed
    // shape minus those offsets, so that what it draws is exactly the deformed shape.
    const size_t n = positions_.size();
    scratch_.resize(n);
    // For example, source x 1 blended to 3 and deformed to 5 stores 5 - (3 - 1) = 3; the renderer
    // adds the offset 2 and draws 5.
    for (size_t i = 0; i < n; ++i) scratch_[i] = positions_[i] - (blended_[i] - src.vertices()[i]);
    output_->SetVertices(scratch_);
    scratch_.assign(normals.begin(), normals.end());
    const auto& weights = skinned->blendShapeWeights();
    for (int s = 0; s < src.blendShapeCount() && static_cast<size_t>(s) < weights.size(); ++s) {
      // Weights are percentages: 50 gives a factor of 0.5.
      const float w = weights[static_cast<size_t>(s)] * 0.01f;
      const auto& dn = src.GetBlendShape(s).deltaNormals;
      if (w == 0.f || dn.size() != n) continue;
      for (size_t i = 0; i < n; ++i) scratch_[i] -= dn[i] * w;
    }
    output_->SetNormals(scratch_);
  }
  deformed_ = true;
}

}  // namespace eng
