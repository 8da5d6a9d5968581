// BackdropPass: draws every renderer whose material is of the backdrop kind (BackdropKind(),
// look_shaders.h) as the frame's background: after the opaque surfaces and before the other
// passes, on the far plane, depth-tested and writing no depth, so that a GPU that tests depth
// before shading shades the sky only where nothing covers it. Its materials read "_Color" and
// "_FogColor" (from the renderer's property block, else the material). Depends on platform/render's
// pass interface and GL.
#pragma once

#include <span>

#include "platform/render/render_pass.h"

namespace eng {
class Engine;
}

namespace game {

class BackdropPass : public eng::RenderPass {
 public:
  BackdropPass();

  std::span<const eng::ShaderKind> kinds() const override { return {&kind_, 1}; }
  Stage stage() const override { return Stage::Background; }
  void Draw(const eng::RenderPassContext& context,
            std::span<const eng::RenderPassItem> items) override;
  void ReleaseGL() override { program_ = 0; }

 private:
  eng::ShaderKind kind_;
  unsigned program_ = 0;  // the program the locations below belong to
  int model_ = -1, color_ = -1, fogColor_ = -1;
};

// The engine's backdrop pass, added on the first call.
BackdropPass* UseBackdropPass(eng::Engine& engine);

}  // namespace game
