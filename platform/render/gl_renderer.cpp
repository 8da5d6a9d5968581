#include "platform/render/gl_renderer.h"

#include "platform/render/gl_api.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/gl_debug_lines.h"
#include "platform/render/gl_draw_list.h"
#include "platform/render/gl_particles.h"
#include "platform/render/gl_pass_list.h"
#include "platform/render/gl_phase_clock.h"
#include "platform/render/gl_programs.h"
#include "platform/render/gl_readback.h"
#include "platform/render/gl_uploads.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_target.h"

namespace eng {

// What a pass's context calls back into: the renderer's program table and mesh cache.
struct RenderPassContext::Backend {
  virtual unsigned UseProgram(ShaderKind kind) = 0;
  virtual void DrawMesh(const Mesh& mesh, int subMesh) = 0;

 protected:
  // Protected and not virtual: a context merely borrows its backend and cannot delete it through
  // this type.
  ~Backend() = default;
};

// The frame's state and the drawing of its meshes; what it draws and with what comes from the
// parts it holds (programs, uploads, the draw list, particles, passes, the phase clock).
struct GLRenderer::Impl final : RenderPassContext::Backend {
  GLPrograms programs;
  GLUploads uploads;
  std::shared_ptr<Mesh> cube = Primitives::Box();
  GLPassList passes;
  GLDrawList list;
  GLParticles particles;
  int cullState = -1;  // GL_CULL_FACE as last set in this frame: 0 off, 1 on
  int frame = 0;
  Mat4 view{1.f}, proj{1.f}, viewProj{1.f};
  Vec3 camPos{0.f};
  float near = 0.3f;
  // This frame's blob shadows: sphere (centre, radius) and strength; and those of one draw.
  Vec4 occluders[BlobShadows::kMaxDrawn];
  float occluderStrength[BlobShadows::kMaxDrawn];
  int numOccluders = 0;
  Vec4 drawOccluders[BlobShadows::kMaxDrawn];
  float drawStrength[BlobShadows::kMaxDrawn];
  int width = 0, height = 0;
  int sceneWidth = 0, sceneHeight = 0;  // asked for; 0: the framebuffer's size
  SceneTarget target;
  GLRenderer::Stats stats;
  GLPhaseClock clock;
  GLDebugLines debugLines;

  // Property identifiers, interned once.
  const int idColor = Shader::PropertyToID("_Color");
  const int idMainTex = Shader::PropertyToID("_MainTex");
  const int idGloss = Shader::PropertyToID("_Glossiness");
  const int idEmission = Shader::PropertyToID("_Emission");
  const int idFogColor = Shader::PropertyToID("_FogColor");
  const int idWrap = Shader::PropertyToID("_Wrap");
  const int idSubsurface = Shader::PropertyToID("_SubsurfaceColor");

  Impl() { Warm(); }

  ~Impl() {
    // The passes free their GL objects while the context exists.
    passes.ReleaseGL();
    target.Release();
  }

  // Where each part of the frame begins, for the timer queries and the hook.
  void Phase(DrawPhase next) { clock.Mark(next, frame); }

  // Every draw of the scene goes through here, so that the frame's figures are counted.
  void DrawTriangles(GLsizei indexCount, size_t byteOffset) {
    // With an element buffer bound in the vertex array, GL reads the pointer argument as a byte
    // offset into that buffer.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, reinterpret_cast<void*>(byteOffset));
    ++stats.drawCalls;
    stats.triangles += indexCount / 3;
  }

  // Draws with every program once into one pixel, in the states the frame draws it with, then
  // clears that pixel: drivers finish compiling a program for its states on its first draw, and
  // that would otherwise stall the first frame.
  void Warm() {
    std::vector<GLProgram*> opaqueStates = {&programs.lit, &programs.unlit};
    std::vector<GLProgram*> blendedStates = {&programs.lit, &programs.unlit, &programs.water,
                                             &programs.particle};
    // Registered kinds so far, in both states: which one a pass draws in is the pass's affair.
    for (int i = 0, n = GLPrograms::CustomKindCount(); i < n; ++i) {
      opaqueStates.push_back(&programs.Custom(i));
      blendedStates.push_back(&programs.Custom(i));
    }
    Warm(opaqueStates, blendedStates);
  }
  void Warm(std::span<GLProgram* const> opaqueStates, std::span<GLProgram* const> blendedStates) {
    GLMesh& g = uploads.Upload(*cube);
    glViewport(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glBindVertexArray(g.vao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uploads.Texture(nullptr));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    auto draw = [&](GLProgram& p) {
      glUseProgram(p.id);
      glDrawElements(GL_TRIANGLES, g.subs[0].second, GL_UNSIGNED_INT, nullptr);
    };
    for (GLProgram* p : opaqueStates) draw(*p);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (GLProgram* p : blendedStates) draw(*p);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    programs.Forget();
    glFinish();  // the work is done here, not in the first frame
  }

  void SetLighting(GLProgram& p) {
    const RenderSettings& rs = RenderSettings::Get();
    glUniform3fv(p.Loc(kUCamPos), 1, &camPos[0]);
    Vec3 l = glm::normalize(rs.lightDirection);
    glUniform3fv(p.Loc(kULightDir), 1, &l[0]);
    glUniform3fv(p.Loc(kULightColor), 1, &rs.lightColor[0]);
    glUniform3fv(p.Loc(kUAmbientSky), 1, &rs.ambientSky[0]);
    glUniform3fv(p.Loc(kUAmbientGround), 1, &rs.ambientGround[0]);
  }

  // A blob shadow darkens nothing farther than 2.4 of its radii from its centre (kLitFragment).
  static bool Reaches(const Vec4& sphere, const Bounds& b) {
    const Vec3 c(sphere), d = glm::max(glm::abs(c - b.center) - b.extents, Vec3(0.f));
    const float reach = 2.4f * sphere.w;
    return glm::dot(d, d) < reach * reach;
  }

  void SetCull(bool on) {
    if (cullState == static_cast<int>(on)) return;
    if (on)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    cullState = on;
  }

  // Everything a mesh draw needs but the vertices: program, transforms, material values.
  GLProgram& SetupMesh(const GLDrawItem& it, const Mat4& model, const Bounds& bounds) {
    GLProgram& p = programs.Use(it.material->shader);
    const MaterialPropertyBlock* b = it.renderer->propertyBlock();
    const Material& m = *it.material;
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    SetMat4(p.Loc(kUModel), model);
    SetMat4(p.Loc(kUViewProj), viewProj);
    glUniformMatrix3fv(p.Loc(kUNormalMat), 1, GL_FALSE, &nm[0][0]);
    SetLighting(p);
    Vec4 color = ResolveVector(m, b, idColor, Vec4(1.f));
    glUniform4fv(p.Loc(kPColor), 1, &color[0]);
    Vec4 fogc = ResolveVector(m, b, idFogColor, Vec4(1.f));
    glUniform4fv(p.Loc(kPFogColor), 1, &fogc[0]);
    float defGloss = m.shader == ShaderKind::Water ? 0.8f : 0.3f;
    glUniform1f(p.Loc(kPGlossiness), ResolveFloat(m, b, idGloss, defGloss));
    Vec4 em = ResolveVector(m, b, idEmission, Vec4(0.f));
    glUniform4fv(p.Loc(kPEmission), 1, &em[0]);
    if (p.Loc(kUNumOccluders) >= 0) {
      glUniform1f(p.Loc(kPWrap), ResolveFloat(m, b, idWrap, 0.f));
      Vec4 sss = ResolveVector(m, b, idSubsurface, Vec4(1.f, 0.35f, 0.25f, 1.f));
      glUniform4fv(p.Loc(kPSubsurfaceColor), 1, &sss[0]);
      // Only the shadows that reach the drawn bounds: a pixel loops over these alone.
      int n = 0;
      for (int i = 0; i < numOccluders; ++i)
        if (Reaches(occluders[i], bounds)) {
          drawOccluders[n] = occluders[i];
          drawStrength[n++] = occluderStrength[i];
        }
      glUniform1i(p.Loc(kUNumOccluders), n);
      if (n > 0) {
        glUniform4fv(p.Loc(kUOccluders), n, &drawOccluders[0][0]);
        glUniform1fv(p.Loc(kUOccluderStrength), n, drawStrength);
      }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uploads.Texture(m.GetTexture(idMainTex).get()));
    glUniform1i(p.Loc(kPMainTex), 0);
    return p;
  }

  void DrawMesh(const GLDrawItem& it) {
    SetupMesh(it, it.model, it.bounds);
    GLMesh& g = uploads.Upload(*it.mesh);
    glBindVertexArray(g.vao);
    auto [offset, count] = g.subs[static_cast<size_t>(it.subMesh)];
    if (count > 0) DrawTriangles(count, offset);
  }

  void DrawRun(const GLDrawRun& run) {
    const auto& opaque = list.opaque();
    SetCull(opaque[run.first].cull);
    if (!run.batched) {
      DrawMesh(opaque[run.first]);
      return;
    }
    // The shared mesh stays uploaded (and cached) for when the batch breaks up.
    for (size_t k = 0; k < run.count; ++k) uploads.Touch(opaque[run.first + k].mesh);
    Bounds b = opaque[run.first].bounds;
    for (size_t k = 1; k < run.count; ++k) {
      const Bounds& o = opaque[run.first + k].bounds;
      b = Bounds::FromMinMax(glm::min(b.min(), o.min()), glm::max(b.max(), o.max()));
    }
    SetupMesh(opaque[run.first], Mat4(1.f), b);  // the vertices are in world space already
    glBindVertexArray(list.batchVao());
    DrawTriangles(run.indexCount, run.indexOffset);
  }

  void DrawParticles(const GLDrawItem& it) {
    const size_t quads = particles.Stream(*static_cast<ParticleSystemRenderer*>(it.renderer), view);
    if (quads == 0) return;
    GLProgram& p = programs.Use(ShaderKind::Particle);
    SetMat4(p.Loc(kUViewProj), viewProj);
    const Material& m = *it.material;
    Vec4 color = ResolveVector(m, it.renderer->propertyBlock(), idColor, Vec4(1.f));
    glUniform4fv(p.Loc(kPColor), 1, &color[0]);
    auto tex = m.GetTexture(idMainTex);
    glUniform1i(p.Loc(kUSoftDot), tex ? 0 : 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uploads.Texture(tex.get()));
    glUniform1i(p.Loc(kPMainTex), 0);
    DrawTriangles(static_cast<GLsizei>(quads * 6), 0);
  }

  // RenderPassContext::Backend
  unsigned UseProgram(ShaderKind kind) override {
    GLProgram& p = programs.Use(kind);
    SetMat4(p.Loc(kUViewProj), viewProj);
    SetLighting(p);
    return p.id;
  }
  void DrawMesh(const Mesh& mesh, int subMesh) override {
    GLMesh& g = uploads.Upload(mesh);
    glBindVertexArray(g.vao);
    if (subMesh < 0 || subMesh >= static_cast<int>(g.subs.size())) return;
    auto [offset, count] = g.subs[static_cast<size_t>(subMesh)];
    if (count > 0) DrawTriangles(count, offset);
  }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
GLRenderer::~GLRenderer() = default;

void GLRenderer::SetSceneSize(int width, int height) {
  impl_->sceneWidth = std::max(0, width);
  impl_->sceneHeight = std::max(0, height);
}

void GLRenderer::Draw(Scene* scene, Camera* camera, int width, int height) {
  Impl& d = *impl_;
  // The scene goes into the off-screen target at its own size, then up to the window.
  int sw = d.sceneWidth > 0 ? std::min(d.sceneWidth, width) : width;
  int sh = d.sceneHeight > 0 ? std::min(d.sceneHeight, height) : height;
  const bool offscreen = d.target.Bind(sw, sh);
  if (!offscreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sw = width;
    sh = height;
  }
  DrawScene(scene, camera, sw, sh);
  d.Phase(DrawPhase::Overlay);  // the scaling up is timed with what draws over the scene
  if (offscreen) d.target.BlitTo(0, width, height);
  glViewport(0, 0, width, height);
}

void GLRenderer::DrawScene(Scene* scene, Camera* camera, int width, int height) {
  Impl& d = *impl_;
  ++d.frame;
  d.uploads.SetFrame(d.frame);
  d.stats = {};
  stats_ = {};
  d.width = width;
  d.height = height;
  d.Phase(DrawPhase::Clear);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // this engine's front faces, as the picture shows them
  Color bg = camera ? camera->backgroundColor : Color(0, 0, 0, 1);
  glClearColor(bg.r, bg.g, bg.b, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!scene || !camera) return;

  d.view = camera->worldToCameraMatrix();
  d.proj = camera->projectionMatrix();
  d.viewProj = d.proj * d.view;
  d.camPos = camera->transform().position();
  d.near = camera->nearClipPlane;
  d.list.Collect(*scene, d.viewProj, d.camPos, d.passes, d.uploads);
  d.numOccluders = 0;
  if (const BlobShadows* shadows = scene->FindSystem<BlobShadows>())
    for (const BlobShadow* s : shadows->list()) {
      if (d.numOccluders == BlobShadows::kMaxDrawn) break;
      if (!s->isActiveAndEnabled() || s->radius <= 0.f || s->strength <= 0.f) continue;
      d.occluders[d.numOccluders] = Vec4(s->centre(), s->radius);
      d.occluderStrength[d.numOccluders++] = std::min(s->strength, 1.f);
    }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  d.programs.Forget();
  RenderPassContext context(&d);
  context.camera = camera;
  context.view = d.view;
  context.projection = d.proj;
  context.viewProjection = d.viewProj;
  context.cameraPosition = d.camPos;
  context.nearClip = d.near;
  context.width = width;
  context.height = height;
  context.framebuffer = d.target.framebuffer();
  context.depthTexture = d.target.depthTexture();
  auto drawPasses = [&](bool background) {
    for (GLPassSlot& slot : d.passes.slots()) {
      if (slot.background != background) continue;
      slot.pass->Draw(context, slot.items);
      d.programs.Forget();  // the pass may have changed the program in use
    }
  };
  d.Phase(DrawPhase::Opaque);
  d.cullState = 0;
  glCullFace(GL_BACK);
  for (const GLDrawRun& run : d.list.runs()) d.DrawRun(run);
  d.SetCull(false);  // the passes and the blended surfaces are drawn two-sided
  // Behind the scene, after it: only the pixels it left uncovered pass the depth test.
  d.Phase(DrawPhase::Background);
  if (d.passes.backgroundCount() > 0) {
    glDepthMask(GL_FALSE);
    drawPasses(true);
    glDepthMask(GL_TRUE);
  }
  d.Phase(DrawPhase::Passes);
  drawPasses(false);
  d.Phase(DrawPhase::Blended);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const GLDrawItem& it : d.list.blended()) {
    if (it.renderer->kind() == RendererKind::Particles)
      d.DrawParticles(it);
    else
      d.DrawMesh(it);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  d.debugLines.Draw(d.viewProj);
  glBindVertexArray(0);
  glUseProgram(0);
  stats_ = d.stats;

  d.uploads.Sweep();
}

bool GLRenderer::AddPass(RenderPass* pass) {
  Impl& d = *impl_;
  if (!pass) return false;
  switch (d.passes.Add(pass)) {
    case GLPassList::AddResult::Present:
      return true;
    case GLPassList::AddResult::Refused:
      return false;
    case GLPassList::AddResult::Added:
      break;
  }
  // The pass's programs are made now, ahead of its first frame, as the built-in ones are.
  std::vector<GLProgram*> programs;
  for (ShaderKind k : pass->kinds())
    if (IsCustomShaderKind(k)) programs.push_back(&d.programs.For(k));
  if (!programs.empty()) d.Warm(programs, programs);
  return true;
}

unsigned RenderPassContext::UseProgram(ShaderKind kind) const { return backend_->UseProgram(kind); }

void RenderPassContext::DrawMesh(const Mesh& mesh, int subMesh) const {
  backend_->DrawMesh(mesh, subMesh);
}

void GLRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& out) {
  gl::ReadPixelsTopDown(width, height, out);
}

// Blocks until GL has completed the work issued so far.
void GLRenderer::Finish() { glFinish(); }

void GLRenderer::MarkPhase(DrawPhase next) { impl_->Phase(next); }

void GLRenderer::SetPhaseHook(DrawPhaseHook* hook) { impl_->clock.SetHook(hook); }

void GLRenderer::EnableGpuTimes(bool on) { impl_->clock.EnableGpuTimes(on); }

bool GLRenderer::gpuTimes(GpuTimes& out) const { return impl_->clock.latest(out); }

std::string GLRenderer::ContextVersion() {
  // GL gives null when the query fails, for example without a current context; the caller then
  // gets an empty string.
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v ? v : "";
}

}  // namespace eng
