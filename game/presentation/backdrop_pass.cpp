/*
 * Draws background meshes with one shader program, giving each its own model matrix and two
 * colours. Draw turns depth writes off for the whole batch and on again at the end, and keeps the
 * uniform locations from frame to frame for as long as the program stays the same. UseBackdropPass
 * registers the pass with the render system, which then owns it.
 */
#include "game/presentation/backdrop_pass.h"

#include <memory>

#include "game/presentation/look_shaders.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/gl_api.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"

namespace game {

namespace {
const int kColor = eng::Shader::PropertyToID("_Color");
const int kFogColor = eng::Shader::PropertyToID("_FogColor");
}  // namespace

BackdropPass::BackdropPass() : kind_(BackdropKind()) {}

void BackdropPass::Draw(const eng::RenderPassContext& context,
                        std::span<const eng::RenderPassItem> items) {
  if (items.empty()) return;
  // On the far plane (the kind's vertex shader puts it there) and tested against the scene's
  // depth: only the pixels no surface covers are shaded. Nothing is written to the depth.
  glDepthMask(GL_FALSE);
  for (const eng::RenderPassItem& it : items) {
    // This check makes the cast below valid; other renderer kinds are skipped.
    if (it.renderer->kind() != eng::RendererKind::Mesh) continue;
    const eng::Mesh* mesh = static_cast<eng::MeshRenderer*>(it.renderer)->mesh();
    if (!mesh) continue;
    const GLuint p = context.UseProgram(kind_);
    // Leaves the loop and not the function, so that the depth mask is still restored below.
    if (!p) break;
    // ReleaseGL zeroes program_, which forces a new lookup here even if a new context hands out
    // the same program name.
    if (p != program_) {
      program_ = p;
      model_ = glGetUniformLocation(p, "uModel");
      color_ = glGetUniformLocation(p, "_Color");
      fogColor_ = glGetUniformLocation(p, "_FogColor");
    }
    const eng::Mat4 model = it.renderer->transform().localToWorldMatrix();
    glUniformMatrix4fv(model_, 1, GL_FALSE, &model[0][0]);
    const eng::MaterialPropertyBlock* block = it.renderer->propertyBlock();
    const eng::Vec4 top = eng::ResolveVector(*it.material, block, kColor, eng::Vec4(1.f));
    const eng::Vec4 bottom = eng::ResolveVector(*it.material, block, kFogColor, eng::Vec4(1.f));
    glUniform4fv(color_, 1, &top[0]);
    glUniform4fv(fogColor_, 1, &bottom[0]);
    context.DrawMesh(*mesh);
  }
  // The mask is global GL state: left off, later draws and depth clears would write no depth.
  glDepthMask(GL_TRUE);
}

BackdropPass* UseBackdropPass(eng::Engine& engine) {
  auto& render = engine.System<eng::RenderSystem>();
  if (BackdropPass* pass = render.FindPass<BackdropPass>()) return pass;
  return static_cast<BackdropPass*>(render.AddPass(std::make_unique<BackdropPass>()));
}

}  // namespace game
