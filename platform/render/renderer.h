// Renderer: the base of every drawn component. Holds the material slots (slot i draws sub-mesh
// i; extra slots redraw the last sub-mesh, missing ones skip theirs) and at most one applied
// property block. `materials()` hands out a copy of the slot list; change it and give it back
// with SetMaterials, the other slots staying as they were. Only enabled renderers on active
// objects are drawn.
#pragma once

#include <cstdint>

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/geometry.h"
#include "platform/render/material.h"
#include "platform/render/material_property_block.h"

namespace eng {

enum class RendererKind { Mesh, SkinnedMesh, Particles };

class Renderer : public Component {
 public:
  explicit Renderer(RendererKind kind) : kind_(kind) {}

  RendererKind kind() const { return kind_; }

  std::vector<std::shared_ptr<Material>> materials() const { return materials_; }
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }
  // Slot 0 (null when there are no slots). Setting it creates slot 0 if needed.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // Materials are never copied per renderer here: these are the shared ones.
  std::shared_ptr<Material> material() const { return sharedMaterial(); }
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

  // Copies `block` into the renderer (replacing any earlier one).
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  // Drops the applied block: the renderer draws with its materials' own values again.
  void RemovePropertyBlock();
  bool HasPropertyBlock() const { return hasBlock_; }
  // Copies the applied block into `out` (empties `out` when there is none).
  void GetPropertyBlock(MaterialPropertyBlock& out) const;
  // The applied block, or null.
  const MaterialPropertyBlock* propertyBlock() const { return hasBlock_ ? &block_ : nullptr; }

  // World-space bounds of what is drawn.
  virtual Bounds bounds() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  uint64_t worldId_ = 0;  // the RenderWorld that lists this, 0 for none

 private:
  RendererKind kind_;
  std::vector<std::shared_ptr<Material>> materials_;
  MaterialPropertyBlock block_;
  bool hasBlock_ = false;
};

// The world box around a local box under a transform matrix.
Bounds TransformBounds(const Mat4& m, const Bounds& local);

}  // namespace eng
