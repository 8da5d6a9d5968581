// RenderPass: how a game draws surfaces of its own inside the scene's frame without editing the
// renderer. A pass claims material kinds (usually ones it registered with RegisterShaderKind,
// shader.h); every enabled renderer with a material of a claimed kind is handed to the pass, once
// per renderer, instead of being drawn as a mesh or as particle sprites (its other materials still
// draw as usual; claimed renderers are not culled against the view: the pass knows their extent).
// Passes are added to the RenderSystem (render_system.h), which owns them; they are plain objects
// that can be made and added headless, and they touch GL only inside Draw and ReleaseGL.
//
// Once per drawn frame, after the opaque surfaces and before the blended ones (water, fog,
// particles), each pass's Draw is called in the order the passes were added, with this frame's
// items in the order of the scene's renderers (an empty list too: a pass may free what it keeps
// for renderers gone from view). A pass whose stage() is Background is drawn instead right after
// the opaque surfaces, before the other passes, with depth writes off (and the rest of the state
// below): for what lies behind the whole scene (a sky). It should put what it draws on the far
// plane, so that the depth test keeps it behind the scene and a GPU that tests depth before
// shading shades only the pixels no surface covers.
//
// GL state on entry, which a pass must leave as it found it: the scene's framebuffer
// (RenderPassContext::framebuffer) bound, at its full viewport (width x height, the scene size),
// depth test on with GL_LEQUAL and depth writes on, blending and face culling off, front faces
// clockwise, texture unit 0 active. The program, vertex array, buffer and
// texture bindings are the pass's to change; the renderer binds its own again after the pass.
//
// In use (the game's cream pass, game/presentation/cream_pass.h, is a full example):
//   ShaderKind glow = *RegisterShaderKind({"Glow", vertexGlsl, fragmentGlsl});
//   class GlowPass : public RenderPass {
//     std::span<const ShaderKind> kinds() const override { return {&glow_, 1}; }
//     void Draw(const RenderPassContext& c, std::span<const RenderPassItem> items) override {
//       for (const RenderPassItem& it : items) {
//         GLuint p = c.UseProgram(glow_);  // then its own uniforms, textures and states
//         c.DrawMesh(*quad_);              // or its own geometry
//       }
//     }
//   };
//   engine.System<RenderSystem>().AddPass(std::make_unique<GlowPass>());
//   renderer->SetSharedMaterial(Material::Create(glow));  // now drawn by GlowPass
//
// Depends on render's data types (camera, mesh, material, renderer); the GL backend implements
// the context (gl_renderer.cpp).
#pragma once

#include <span>

#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"

namespace eng {

class Camera;
class Mesh;
class MaterialPropertyBlock;
class Renderer;

// One renderer handed to a pass, with the first of its materials of a claimed kind.
struct RenderPassItem {
  Renderer* renderer;
  Material* material;
};

// What a pass is given for one frame: the camera, the frame's target and the renderer's helpers.
class RenderPassContext {
 public:
  Camera* camera = nullptr;
  Mat4 view{1.f}, projection{1.f}, viewProjection{1.f};
  Vec3 cameraPosition{0.f};
  float nearClip = 0.3f;
  int width = 0, height = 0;  // pixels of the scene's framebuffer (the scene size)
  // The framebuffer the scene is drawn into, and its depth attachment as a texture
  // (GL_DEPTH_COMPONENT24, nearest filtering), holding the opaque surfaces' depth on entry; a pass
  // may read it only while another framebuffer is bound (or copy it). 0, 0: the scene goes
  // straight into the window (the driver refused the off-screen target).
  unsigned framebuffer = 0, depthTexture = 0;

  // Makes the kind's program (built by the renderer from its registered sources) current, with
  // the frame's uViewProj, uCamPos, uLightDir, uLightColor, uAmbientSky and uAmbientGround set.
  // Returns its GL name, 0 when it failed to build (nothing should be drawn then).
  unsigned UseProgram(ShaderKind kind) const;
  // Draws one sub-mesh with the program in use: the mesh is uploaded and cached as the scene's
  // meshes are (changed meshes upload again), its vertex array is left bound (attributes:
  // 0 position, 1 normal, 2 uv, 3 colour), and the draw counts in the frame's figures.
  void DrawMesh(const Mesh& mesh, int subMesh = 0) const;

  // Made by the renderer for each frame's passes.
  struct Backend;
  explicit RenderPassContext(Backend* backend) : backend_(backend) {}

 private:
  Backend* backend_;
};

class RenderPass {
 public:
  virtual ~RenderPass() = default;
  // The kinds this pass draws; asked once, when the pass is added.
  virtual std::span<const ShaderKind> kinds() const = 0;
  // When in the frame the pass draws; asked once, when the pass is added.
  enum class Stage { AfterOpaque, Background };
  virtual Stage stage() const { return Stage::AfterOpaque; }
  // Draws this frame's items (see the top of this file for when and in which GL state).
  virtual void Draw(const RenderPassContext& context, std::span<const RenderPassItem> items) = 0;
  // The GL context is about to go (it is still current): free every GL object the pass made. A
  // later context may draw the pass again.
  virtual void ReleaseGL() {}
};

// A value as a shader sees it: the renderer's property block's, else the material's (its
// defaults for well-known names included, see material.h), else `fallback`.
Vec4 ResolveVector(const Material& m, const MaterialPropertyBlock* block, int id, Vec4 fallback);
float ResolveFloat(const Material& m, const MaterialPropertyBlock* block, int id, float fallback);

}  // namespace eng
