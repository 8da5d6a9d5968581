// MeshRenderer: draws the mesh of the MeshFilter on its own object with its material slots.
#pragma once

#include "platform/render/mesh_filter.h"
#include "platform/render/renderer.h"

namespace eng {

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() : Renderer(RendererKind::Mesh) {}
  explicit MeshRenderer(std::shared_ptr<Material> m) : Renderer(RendererKind::Mesh) {
    SetSharedMaterial(std::move(m));
  }
  // The filter's mesh, or null.
  Mesh* mesh() const;
  Bounds bounds() const override;
};

}  // namespace eng
