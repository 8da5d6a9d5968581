/*
 * Manages a renderer's first material slot and its property block, and enters or leaves the
 * scene's RenderWorld as the component is enabled or disabled. TransformBounds is the shared
 * helper that turns a local box into a world box.
 */
#include "platform/render/renderer.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/render_world.h"

namespace eng {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_[0] = std::move(m);
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
  if (&block != &block_) block_ = block;
  hasBlock_ = true;
}

void Renderer::RemovePropertyBlock() {
  block_.Clear();
  hasBlock_ = false;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
  if (hasBlock_)
    out = block_;
  else
    out.Clear();
}

void Renderer::OnEnable() { scene().System<RenderWorld>().Add(this); }

void Renderer::OnDisable() {
  // Looks the world up without creating it: where none exists, there is no list to leave.
  if (auto* w = scene().FindSystem<RenderWorld>()) w->Remove(this);
}

Bounds TransformBounds(const Mat4& m, const Bounds& local) {
  Vec3 c = Vec3(m * Vec4(local.center, 1.f));
  // Each world half-size sums the absolute share of every local axis. A box with extents (1,1,1)
  // turned 45 degrees about z gets x = 0.707 + 0.707 = 1.414, while z stays 1.
  Vec3 e(0.f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * local.extents[j];
  return Bounds{c, e};
}

}  // namespace eng
