// BackdropPass: draws every renderer whose material is of the backdrop kind (BackdropKind(),
// look_shaders.h) as the frame's background: right after the clear, before the opaque surfaces,
// with no depth test and no depth written, so the sky costs one fragment a pixel wherever the
// scene later covers it and the depth buffer stays the scene's. Its materials read "_Color" and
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
