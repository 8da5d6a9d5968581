/*
 * Looks the mesh up through the MeshFilter on each call, so a swapped mesh counts at once, and
 * gives its box in world space.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"

namespace eng {

Mesh* MeshRenderer::mesh() const {
  auto* f = GetComponent<MeshFilter>();
  return f ? f->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  Mesh* m = mesh();
  // Without a mesh the box shrinks to a point at the object's position.
  if (!m) return Bounds{transform().position(), Vec3(0.f)};
  return TransformBounds(transform().localToWorldMatrix(), m->bounds());
}

}  // namespace eng
