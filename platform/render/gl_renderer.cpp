#include "platform/render/gl_renderer.h"

#include "platform/render/gl_api.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/gl_debug_lines.h"
#include "platform/render/gl_pass_timer.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_world.h"
#include "platform/render/scene_target.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace eng {

namespace {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4
constexpr int kStaleFrames = 3;       // cached GL objects unused this long are freed
// Renderers sharing a mesh this small and a material are drawn as one batch, their vertices
// moved into world space here (the hairs of a leg: one draw instead of one each).
constexpr int kBatchMaxVertices = 512;

enum Uniform {
  kPColor,
  kPEmission,
  kPFogColor,
  kPGlossiness,
  kPMainTex,
  kPSubsurfaceColor,
  kPWrap,
  kUAmbientGround,
  kUAmbientSky,
  kUCamPos,
  kULightColor,
  kULightDir,
  kUModel,
  kUNormalMat,
  kUNumOccluders,
  kUOccluderStrength,
  kUOccluders,
  kUSoftDot,
  kUViewProj,
  kUniformCount
};
const char* const kUniformNames[kUniformCount] = {
    "_Color",      "_Emission",        "_FogColor",     "_Glossiness",
    "_MainTex",    "_SubsurfaceColor", "_Wrap",         "uAmbientGround",
    "uAmbientSky", "uCamPos",          "uLightColor",   "uLightDir",
    "uModel",      "uNormalMat",       "uNumOccluders", "uOccluderStrength",
    "uOccluders",  "uSoftDot",         "uViewProj",
};

struct Program {
  GLuint id = 0;
  GLint loc[kUniformCount];  // resolved once at link time; -1 where the program has none

  void Build(const char* vs, const char* fs, const char* name) {
    id = gl::BuildProgram(vs, fs, name);
    for (int i = 0; i < kUniformCount; ++i)
      loc[i] = id ? glGetUniformLocation(id, kUniformNames[i]) : -1;
  }
  GLint Loc(Uniform u) const { return loc[u]; }
};

struct GLMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  uint64_t version = 0;
  size_t vboBytes = 0, eboBytes = 0;
  std::vector<std::pair<size_t, GLsizei>> subs;  // byte offset, index count
  int lastFrame = 0;
};

struct GLTex {
  GLuint id = 0;
  uint64_t version = 0;
  int lastFrame = 0;
};

struct Baked {
  std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>("baked");
  uint64_t weights = 0, source = 0;
  int lastFrame = 0;
};

struct Item {
  Renderer* renderer;
  Material* material;
  const Mesh* mesh;
  int subMesh;
  float distance;
  Mat4 model;
  // Opaque drawing order: by program, then by material and by mesh, each of those nearest first
  // (ties in order of first appearance), then the items nearest first, then as listed (so that
  // the order is the same from run to run). Drawn front to back this way, most hidden fragments
  // fail the early depth test, while the state changes stay as few as before.
  int program = 0, materialRank = 0, meshRank = 0, index = 0;
  float materialNear = 0.f, meshNear = 0.f;
  bool cull = false;  // a closed mesh not mirrored: back faces culled
  Bounds bounds{};    // world space
};

// Consecutive opaque items drawn together from the batch buffer, or one item drawn alone.
struct Run {
  size_t first, count;
  bool batched;
  size_t indexOffset;  // bytes into the batch index buffer
  GLsizei indexCount;
};

// A pass and this frame's renderers for it.
struct PassSlot {
  RenderPass* pass;
  std::vector<RenderPassItem> items;
  bool background;  // drawn before the opaque meshes
};
constexpr int kMaxPasses = 32;  // a renderer's passes are tracked in one 32-bit mask
constexpr int8_t kNoPass = -1;

void SetMat4(GLint loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }

}  // namespace

// What a pass's context calls back into: the renderer's program table and mesh cache.
struct RenderPassContext::Backend {
  virtual unsigned UseProgram(ShaderKind kind) = 0;
  virtual void DrawMesh(const Mesh& mesh, int subMesh) = 0;

 protected:
  ~Backend() = default;
};

struct GLRenderer::Impl final : RenderPassContext::Backend {
  Program lit, unlit, water, particle;
  // Registered kinds' programs, built on first need (a kind may be registered after this is made).
  std::array<Program, kMaxCustomShaderKinds> custom;
  std::array<bool, kMaxCustomShaderKinds> customBuilt{};
  std::vector<PassSlot> passes;
  int backgroundPasses = 0;
  std::array<int8_t, kShaderKindLimit> passOf;  // the pass claiming each kind, or kNoPass
  std::unordered_map<const Mesh*, GLMesh> meshes;
  std::unordered_map<const Texture2D*, GLTex> textures;
  std::unordered_map<InstanceId, Baked> baked;
  GLuint white = 0;
  std::shared_ptr<Mesh> cube = Primitives::Box();
  std::shared_ptr<Material> defaultParticle = Material::Create(ShaderKind::Particle, "Particle");
  std::shared_ptr<Material> defaultLit = Material::Create(ShaderKind::Lit, "Default");
  std::vector<float> scratch;
  std::vector<uint32_t> scratchIdx;
  std::vector<Item> opaque, blended;
  std::vector<Run> runs;
  std::vector<const void*> ranked;  // materials, then meshes, in order of first appearance
  std::vector<float> rankNear;      // the nearest item of each ranked material or mesh
  int cullState = -1;               // GL_CULL_FACE as last set in this frame: 0 off, 1 on
  GLuint batchVao = 0, batchVbo = 0, batchEbo = 0;
  size_t batchVboBytes = 0, batchEboBytes = 0;
  std::vector<float> batchVertices;
  std::vector<uint32_t> batchIndices;
  Program* current = nullptr;  // the program in use, its per-frame uniforms set
  GLuint spriteVao = 0, spriteVbo = 0, spriteEbo = 0;
  size_t spriteCapacity = 0;  // particles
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
  DrawPhaseHook* hook = nullptr;
  std::unique_ptr<GLPassTimer> timer;  // made when GPU times are asked for

  // Where each part of the frame begins, for the timer queries and the hook.
  void Phase(DrawPhase next) {
    if (timer) timer->Mark(next, frame);
    if (hook) hook->OnPhase(next);
  }

  // Every draw of the scene goes through here, so that the frame's figures are counted.
  void DrawTriangles(GLsizei indexCount, size_t byteOffset) {
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, reinterpret_cast<void*>(byteOffset));
    ++stats.drawCalls;
    stats.triangles += indexCount / 3;
  }

  // Property identifiers, interned once.
  const int idColor = Shader::PropertyToID("_Color");
  const int idMainTex = Shader::PropertyToID("_MainTex");
  const int idGloss = Shader::PropertyToID("_Glossiness");
  const int idEmission = Shader::PropertyToID("_Emission");
  const int idFogColor = Shader::PropertyToID("_FogColor");
  const int idWrap = Shader::PropertyToID("_Wrap");
  const int idSubsurface = Shader::PropertyToID("_SubsurfaceColor");

  Impl() {
    lit.Build(glsl::kMeshVertex, glsl::kLitFragment, "Lit");
    unlit.Build(glsl::kMeshVertex, glsl::kUnlitFragment, "Unlit");
    water.Build(glsl::kMeshVertex, glsl::kWaterFragment, "Water");
    particle.Build(glsl::kParticleVertex, glsl::kParticleFragment, "Particle");
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    scratch.reserve(64 * 1024);
    scratchIdx.reserve(64 * 1024);
    passOf.fill(kNoPass);
    passes.reserve(8);
    opaque.reserve(512);
    blended.reserve(256);
    runs.reserve(512);
    ranked.reserve(256);
    rankNear.reserve(256);
    batchVertices.reserve(64 * 1024);
    batchIndices.reserve(64 * 1024);
    meshes.reserve(256);
    textures.reserve(64);
    baked.reserve(64);
    Warm();
  }

  // Draws with every program once into one pixel, in the states the frame draws it with, then
  // clears that pixel: drivers finish compiling a program for its states on its first draw, and
  // that would otherwise stall the first frame.
  void Warm() {
    std::vector<Program*> opaqueStates = {&lit, &unlit};
    std::vector<Program*> blendedStates = {&lit, &unlit, &water, &particle};
    // Registered kinds so far, in both states: which one a pass draws in is the pass's affair.
    for (int i = 0, n = CustomKindCount(); i < n; ++i) {
      opaqueStates.push_back(&CustomProgram(i));
      blendedStates.push_back(&CustomProgram(i));
    }
    Warm(opaqueStates, blendedStates);
  }
  void Warm(std::span<Program* const> opaqueStates, std::span<Program* const> blendedStates) {
    GLMesh& g = Upload(*cube);
    glViewport(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glBindVertexArray(g.vao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    auto draw = [&](Program& p) {
      glUseProgram(p.id);
      glDrawElements(GL_TRIANGLES, g.subs[0].second, GL_UNSIGNED_INT, nullptr);
    };
    for (Program* p : opaqueStates) draw(*p);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (Program* p : blendedStates) draw(*p);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    current = nullptr;
    glFinish();  // the work is done here, not in the first frame
  }

  static int CustomKindCount() {
    int n = 0;
    while (n < kMaxCustomShaderKinds &&
           FindShaderKind(static_cast<ShaderKind>(kFirstCustomShaderKind + n)))
      ++n;
    return n;
  }

  // Index i of the registered kinds (which must exist), built the first time it is asked for.
  Program& CustomProgram(int i) {
    Program& p = custom[static_cast<size_t>(i)];
    if (!customBuilt[static_cast<size_t>(i)]) {
      customBuilt[static_cast<size_t>(i)] = true;
      const ShaderKindDesc* d = FindShaderKind(static_cast<ShaderKind>(kFirstCustomShaderKind + i));
      p.Build(d->vertexSource.empty() ? glsl::kMeshVertex : d->vertexSource.c_str(),
              d->fragmentSource.c_str(), d->name.c_str());
    }
    return p;
  }

  ~Impl() {
    // The passes free their GL objects while the context exists.
    for (PassSlot& slot : passes) slot.pass->ReleaseGL();
    target.Release();
    for (auto& [k, m] : meshes) FreeMesh(m);
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white);
    if (spriteVao) {
      glDeleteVertexArrays(1, &spriteVao);
      glDeleteBuffers(1, &spriteVbo);
      glDeleteBuffers(1, &spriteEbo);
    }
    if (batchVao) {
      glDeleteVertexArrays(1, &batchVao);
      glDeleteBuffers(1, &batchVbo);
      glDeleteBuffers(1, &batchEbo);
    }
    for (Program* p : {&lit, &unlit, &water, &particle}) glDeleteProgram(p->id);
    for (int i = 0; i < kMaxCustomShaderKinds; ++i)
      if (customBuilt[static_cast<size_t>(i)]) glDeleteProgram(custom[static_cast<size_t>(i)].id);
  }

  static void FreeMesh(GLMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }

  static void SetupAttribs() {
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(8 * sizeof(float)));
  }

  GLMesh& Upload(const Mesh& mesh) {
    GLMesh& g = meshes[&mesh];
    g.lastFrame = frame;
    if (g.version == mesh.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
      SetupAttribs();
    }
    g.version = mesh.version();
    const size_t n = mesh.vertices().size();
    const bool hasN = mesh.normals().size() == n, hasUV = mesh.uv().size() == n,
               hasC = mesh.colors().size() == n;
    scratch.resize(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) {
      float* f = &scratch[i * kFloatsPerVertex];
      Vec3 p = mesh.vertices()[i];
      Vec3 nn = hasN ? mesh.normals()[i] : Vec3(0, 1, 0);
      Vec2 uv = hasUV ? mesh.uv()[i] : Vec2(0.f);
      Color c = hasC ? mesh.colors()[i] : Color(1.f);
      f[0] = p.x, f[1] = p.y, f[2] = p.z, f[3] = nn.x, f[4] = nn.y, f[5] = nn.z;
      f[6] = uv.x, f[7] = uv.y, f[8] = c.r, f[9] = c.g, f[10] = c.b, f[11] = c.a;
    }
    scratchIdx.clear();
    g.subs.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const auto& t = mesh.triangles(s);
      // Triangles set before the vertices shrank would make the GL read past the buffer: such a
      // sub-mesh is not drawn.
      bool inRange = true;
      for (uint32_t i : t) inRange &= i < n;
      ENG_ASSERT(inRange, "mesh '" + mesh.name + "': triangles index past the vertices; not drawn");
      g.subs.emplace_back(scratchIdx.size() * sizeof(uint32_t),
                          inRange ? static_cast<GLsizei>(t.size()) : 0);
      if (inRange) scratchIdx.insert(scratchIdx.end(), t.begin(), t.end());
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const size_t vb = scratch.size() * sizeof(float), ib = scratchIdx.size() * sizeof(uint32_t);
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if (vb == g.vboBytes && vb > 0)
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), scratch.data());
    else
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), scratch.data(), usage);
    g.vboBytes = vb;
    if (ib == g.eboBytes && ib > 0)
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), scratchIdx.data());
    else
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), scratchIdx.data(), usage);
    g.eboBytes = ib;
    return g;
  }

  GLuint Texture(const Texture2D* t) {
    if (!t) return white;
    GLTex& g = textures[t];
    g.lastFrame = frame;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    if (g.version != t->version()) {
      g.version = t->version();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, t->pixels().data());
      GLint filter = t->filterLinear ? GL_LINEAR : GL_NEAREST;
      GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return g.id;
  }

  void SetLighting(Program& p) {
    const RenderSettings& rs = RenderSettings::Get();
    glUniform3fv(p.Loc(kUCamPos), 1, &camPos[0]);
    Vec3 l = glm::normalize(rs.lightDirection);
    glUniform3fv(p.Loc(kULightDir), 1, &l[0]);
    glUniform3fv(p.Loc(kULightColor), 1, &rs.lightColor[0]);
    glUniform3fv(p.Loc(kUAmbientSky), 1, &rs.ambientSky[0]);
    glUniform3fv(p.Loc(kUAmbientGround), 1, &rs.ambientGround[0]);
  }

  Program& ProgramFor(ShaderKind k) {
    switch (k) {
      case ShaderKind::Lit:
        return lit;
      case ShaderKind::Unlit:
        return unlit;
      case ShaderKind::Water:
        return water;
      case ShaderKind::Particle:
        return particle;
    }
    if (IsCustomShaderKind(k)) return CustomProgram(static_cast<int>(k) - kFirstCustomShaderKind);
    return lit;
  }

  // Whether the drawn mesh is a closed surface: a baked mesh is as closed as its source.
  static bool Closed(Renderer* r, const Mesh* drawn) {
    if (r->kind() == RendererKind::SkinnedMesh)
      if (const Mesh* src = static_cast<SkinnedMeshRenderer*>(r)->sharedMesh().get())
        return src->closed;
    return drawn->closed;
  }

  const Mesh* MeshOf(Renderer* r) {
    if (r->kind() == RendererKind::Mesh) return static_cast<MeshRenderer*>(r)->mesh();
    if (r->kind() != RendererKind::SkinnedMesh) return nullptr;
    auto* s = static_cast<SkinnedMeshRenderer*>(r);
    const Mesh* src = s->sharedMesh().get();
    if (!src) return nullptr;
    bool anyWeight = false;
    for (float w : s->blendShapeWeights()) anyWeight |= w != 0.f;
    if (!anyWeight) return src;
    Baked& b = baked[r->GetInstanceID()];
    b.lastFrame = frame;
    if (b.weights != s->weightsVersion() || b.source != src->version()) {
      s->BakeMesh(*b.mesh);
      b.weights = s->weightsVersion();
      b.source = src->version();
    }
    return b.mesh.get();
  }

  // Keeps the cached GL copies of a renderer that is out of view this frame, so that turning
  // the camera does not free and upload them again.
  void Keep(Renderer* r, const Mesh* mesh) {
    if (mesh) {
      if (auto it = meshes.find(mesh); it != meshes.end()) {
        it->second.lastFrame = frame;
      } else if (mesh->vertexCount() <= kBatchMaxVertices && mesh->subMeshCount() > 0) {
        // A small mesh out of sight (a hair not yet grown, a piece still ahead) is uploaded
        // when its renderer is first met, not in the middle of play when it comes into view.
        Upload(*mesh);
      }
    }
    if (auto it = baked.find(r->GetInstanceID()); it != baked.end()) it->second.lastFrame = frame;
    for (const auto& m : r->sharedMaterials())
      if (m)
        if (const Texture2D* t = m->GetTexture(idMainTex).get())
          if (auto it = textures.find(t); it != textures.end()) it->second.lastFrame = frame;
  }

  int8_t PassOf(ShaderKind k) const {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kShaderKindLimit ? passOf[static_cast<size_t>(i)] : kNoPass;
  }

  // The rank of a material or mesh (in order of first appearance), keeping its nearest distance.
  int Rank(const void* p, float distance) {
    auto it = std::find(ranked.begin(), ranked.end(), p);
    if (it != ranked.end()) {
      const auto i = static_cast<size_t>(it - ranked.begin());
      rankNear[i] = std::min(rankNear[i], distance);
      return static_cast<int>(i);
    }
    ranked.push_back(p);
    rankNear.push_back(distance);
    return static_cast<int>(ranked.size()) - 1;
  }

  // From the camera to the nearest point of the box (0 inside it).
  float DistanceTo(const Bounds& b) const {
    return glm::length(glm::max(glm::abs(camPos - b.center) - b.extents, Vec3(0.f)));
  }

  void Collect(Scene& scene) {
    opaque.clear();
    for (PassSlot& slot : passes) slot.items.clear();
    blended.clear();
    ranked.clear();
    rankNear.clear();
    const Frustum frustum(viewProj);
    // Made here if no renderer has enabled in this scene yet: it adopts survivors of the load.
    RenderWorld* world = &scene.System<RenderWorld>();
    for (Renderer* r : world->renderers()) {
      if (!r->isActiveAndEnabled()) continue;
      const auto& mats = r->sharedMaterials();
      if (r->kind() == RendererKind::Particles) {
        Material* m = mats.empty() || !mats[0] ? defaultParticle.get() : mats[0].get();
        if (const int8_t pass = PassOf(m->shader); pass != kNoPass) {
          passes[static_cast<size_t>(pass)].items.push_back({r, m});
          continue;
        }
        float d = glm::length(r->transform().position() - camPos);
        blended.push_back({r, m, nullptr, 0, d, Mat4(1.f)});
        continue;
      }
      const Mat4 model = r->transform().localToWorldMatrix();
      // Scaled to a point: every triangle is degenerate and nothing would be drawn.
      const bool collapsed =
          model[0] == Vec4(0.f) && model[1] == Vec4(0.f) && model[2] == Vec4(0.f);
      uint32_t handed = 0;  // the passes this renderer went to
      bool inView = false, tested = false;
      const Mesh* mesh = nullptr;
      Bounds bounds;
      for (size_t i = 0; i < mats.size(); ++i) {
        Material* m = mats[i].get();
        if (!m) continue;
        if (const int8_t pass = PassOf(m->shader); pass != kNoPass) {
          const uint32_t bit = 1u << pass;
          if (!(handed & bit)) passes[static_cast<size_t>(pass)].items.push_back({r, m});
          handed |= bit;
          continue;
        }
        if (!tested) {
          tested = true;
          bounds = r->bounds();
          inView = !collapsed && frustum.Intersects(bounds);
          if (inView)
            mesh = MeshOf(r);
          else
            Keep(r, r->kind() == RendererKind::Mesh
                        ? static_cast<MeshRenderer*>(r)->mesh()
                        : static_cast<SkinnedMeshRenderer*>(r)->sharedMesh().get());
        }
        if (!inView) continue;
        if (!mesh || mesh->subMeshCount() == 0 || mesh->vertexCount() == 0) continue;
        int sub = std::min(static_cast<int>(i), mesh->subMeshCount() - 1);
        Item it{r, m, mesh, sub, 0.f, model};
        it.bounds = bounds;
        if (IsTransparent(m->shader)) {
          it.distance = glm::length(bounds.center - camPos);
          blended.push_back(it);
        } else {
          it.program = static_cast<int>(m->shader);
          it.distance = DistanceTo(bounds);
          it.materialRank = Rank(m, it.distance);
          it.index = static_cast<int>(opaque.size());
          // A mirroring transform turns the winding over: such a renderer is drawn two-sided.
          it.cull = Closed(r, mesh) && glm::determinant(glm::mat3(model)) > 0.f;
          opaque.push_back(it);
        }
      }
    }
    for (Item& it : opaque) it.meshRank = Rank(it.mesh, it.distance);
    for (Item& it : opaque) {
      it.materialNear = rankNear[static_cast<size_t>(it.materialRank)];
      it.meshNear = rankNear[static_cast<size_t>(it.meshRank)];
    }
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
      if (a.program != b.program) return a.program < b.program;
      if (a.materialNear != b.materialNear) return a.materialNear < b.materialNear;
      if (a.materialRank != b.materialRank) return a.materialRank < b.materialRank;
      if (a.meshNear != b.meshNear) return a.meshNear < b.meshNear;
      if (a.meshRank != b.meshRank) return a.meshRank < b.meshRank;
      if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
      if (a.cull != b.cull) return a.cull;
      if (a.distance != b.distance) return a.distance < b.distance;
      return a.index < b.index;
    });
    std::sort(blended.begin(), blended.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
    BuildRuns();
  }

  static bool Batchable(const Item& it) {
    return (it.material->shader == ShaderKind::Lit || it.material->shader == ShaderKind::Unlit) &&
           !it.renderer->propertyBlock() && it.mesh->vertexCount() <= kBatchMaxVertices;
  }

  // Groups the sorted opaque items into runs and fills the batch buffer with the world-space
  // vertices of every run of two or more items that can share one draw.
  void BuildRuns() {
    runs.clear();
    batchVertices.clear();
    batchIndices.clear();
    for (size_t i = 0; i < opaque.size();) {
      const Item& a = opaque[i];
      size_t n = 1;
      if (Batchable(a))
        while (i + n < opaque.size() && opaque[i + n].material == a.material &&
               opaque[i + n].mesh == a.mesh && opaque[i + n].subMesh == a.subMesh &&
               opaque[i + n].cull == a.cull && Batchable(opaque[i + n]))
          ++n;
      if (n < 2) {
        runs.push_back({i, 1, false, 0, 0});
        ++i;
        continue;
      }
      const Mesh& mesh = *a.mesh;
      const auto& tris = mesh.triangles(a.subMesh);
      const size_t vn = static_cast<size_t>(mesh.vertexCount());
      bool inRange = true;
      for (uint32_t t : tris) inRange &= t < vn;
      if (!inRange) {  // refused below, one by one, as when drawn alone
        for (size_t k = 0; k < n; ++k) runs.push_back({i + k, 1, false, 0, 0});
        i += n;
        continue;
      }
      // Kept uploaded on its own as well: the frame only one of its renderers is in view (the
      // last hair of a field) then draws it alone without uploading anything new.
      Upload(mesh);
      const bool hasN = mesh.normals().size() == vn, hasUV = mesh.uv().size() == vn,
                 hasC = mesh.colors().size() == vn;
      Run run{i, n, true, batchIndices.size() * sizeof(uint32_t), 0};
      for (size_t k = 0; k < n; ++k) {
        const Mat4& model = opaque[i + k].model;
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        const auto base = static_cast<uint32_t>(batchVertices.size() / kFloatsPerVertex);
        for (size_t v = 0; v < vn; ++v) {
          const Vec3 p = Vec3(model * Vec4(mesh.vertices()[v], 1.f));
          const Vec3 nn = nm * (hasN ? mesh.normals()[v] : Vec3(0, 1, 0));
          const Vec2 uv = hasUV ? mesh.uv()[v] : Vec2(0.f);
          const Color c = hasC ? mesh.colors()[v] : Color(1.f);
          batchVertices.insert(batchVertices.end(),
                               {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        }
        for (uint32_t t : tris) batchIndices.push_back(base + t);
      }
      run.indexCount =
          static_cast<GLsizei>(batchIndices.size() - run.indexOffset / sizeof(uint32_t));
      runs.push_back(run);
      i += n;
    }
    if (batchIndices.empty()) return;
    if (!batchVao) {
      glGenVertexArrays(1, &batchVao);
      glGenBuffers(1, &batchVbo);
      glGenBuffers(1, &batchEbo);
      glBindVertexArray(batchVao);
      glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchEbo);
      SetupAttribs();
    }
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
    const size_t vb = batchVertices.size() * sizeof(float),
                 ib = batchIndices.size() * sizeof(uint32_t);
    // Grown with room to spare, then rewritten in place from frame to frame.
    if (vb > batchVboBytes) {
      batchVboBytes = std::max(vb * 2, size_t{256 * 1024});
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVboBytes), nullptr,
                   GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), batchVertices.data());
    if (ib > batchEboBytes) {
      batchEboBytes = std::max(ib * 2, size_t{64 * 1024});
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchEboBytes), nullptr,
                   GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), batchIndices.data());
  }

  // The program with its per-frame uniforms (camera, light) set on its first use in a frame.
  Program& Use(ShaderKind k) {
    Program& p = ProgramFor(k);
    if (current != &p) {
      glUseProgram(p.id);
      current = &p;
    }
    return p;
  }

  // Everything a mesh draw needs but the vertices: program, transforms, material values.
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

  Program& SetupMesh(const Item& it, const Mat4& model, const Bounds& bounds) {
    Program& p = Use(it.material->shader);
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
    glBindTexture(GL_TEXTURE_2D, Texture(m.GetTexture(idMainTex).get()));
    glUniform1i(p.Loc(kPMainTex), 0);
    return p;
  }

  void DrawMesh(const Item& it) {
    SetupMesh(it, it.model, it.bounds);
    GLMesh& g = Upload(*it.mesh);
    glBindVertexArray(g.vao);
    auto [offset, count] = g.subs[static_cast<size_t>(it.subMesh)];
    if (count > 0) DrawTriangles(count, offset);
  }

  void DrawRun(const Run& run) {
    SetCull(opaque[run.first].cull);
    if (!run.batched) {
      DrawMesh(opaque[run.first]);
      return;
    }
    // The shared mesh stays uploaded (and cached) for when the batch breaks up.
    for (size_t k = 0; k < run.count; ++k) {
      auto it = meshes.find(opaque[run.first + k].mesh);
      if (it != meshes.end()) it->second.lastFrame = frame;
    }
    Bounds b = opaque[run.first].bounds;
    for (size_t k = 1; k < run.count; ++k) {
      const Bounds& o = opaque[run.first + k].bounds;
      b = Bounds::FromMinMax(glm::min(b.min(), o.min()), glm::max(b.max(), o.max()));
    }
    SetupMesh(opaque[run.first], Mat4(1.f), b);  // the vertices are in world space already
    glBindVertexArray(batchVao);
    DrawTriangles(run.indexCount, run.indexOffset);
  }

  void DrawParticles(const Item& it) {
    auto* pr = static_cast<ParticleSystemRenderer*>(it.renderer);
    ParticleSystem* ps = pr->particleSystem();
    if (!ps || ps->particles().empty()) return;
    const auto& parts = ps->particles();
    if (!spriteVao) {
      glGenVertexArrays(1, &spriteVao);
      glGenBuffers(1, &spriteVbo);
      glGenBuffers(1, &spriteEbo);
      glBindVertexArray(spriteVao);
      glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteEbo);
      SetupAttribs();
    }
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    if (parts.size() > spriteCapacity) {
      spriteCapacity = std::max(parts.size(), size_t{1024});
      glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(spriteCapacity * 4 * kFloatsPerVertex * sizeof(float)),
                   nullptr, GL_STREAM_DRAW);
      scratchIdx.clear();
      for (uint32_t q = 0; q < spriteCapacity; ++q)
        scratchIdx.insert(scratchIdx.end(),
                          {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(scratchIdx.size() * sizeof(uint32_t)), scratchIdx.data(),
                   GL_STATIC_DRAW);
    }
    // Camera-facing quads built here: the camera's right and up axes from the view matrix.
    Vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
    const bool local = ps->simulationSpace == SimulationSpace::Local;
    const Mat4 model = pr->transform().localToWorldMatrix();
    scratch.resize(parts.size() * 4 * kFloatsPerVertex);
    const Vec2 corner[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (size_t i = 0; i < parts.size(); ++i) {
      const Particle& pt = parts[i];
      Vec3 c = local ? Vec3(model * Vec4(pt.position, 1.f)) : pt.position;
      float cs = std::cos(pt.rotation * kDeg2Rad), sn = std::sin(pt.rotation * kDeg2Rad);
      for (int k = 0; k < 4; ++k) {
        Vec2 q = corner[k] * pt.size;
        Vec2 rq(q.x * cs - q.y * sn, q.x * sn + q.y * cs);
        Vec3 p = c + right * rq.x + up * rq.y;
        float* f = &scratch[(i * 4 + static_cast<size_t>(k)) * kFloatsPerVertex];
        f[0] = p.x, f[1] = p.y, f[2] = p.z, f[3] = 0, f[4] = 0, f[5] = 1;
        f[6] = corner[k].x + 0.5f, f[7] = corner[k].y + 0.5f;
        f[8] = pt.color.r, f[9] = pt.color.g, f[10] = pt.color.b, f[11] = pt.color.a;
      }
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                    scratch.data());
    Program& p = Use(ShaderKind::Particle);
    SetMat4(p.Loc(kUViewProj), viewProj);
    const Material& m = *it.material;
    Vec4 color = ResolveVector(m, it.renderer->propertyBlock(), idColor, Vec4(1.f));
    glUniform4fv(p.Loc(kPColor), 1, &color[0]);
    auto tex = m.GetTexture(idMainTex);
    glUniform1i(p.Loc(kUSoftDot), tex ? 0 : 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Texture(tex.get()));
    glUniform1i(p.Loc(kPMainTex), 0);
    DrawTriangles(static_cast<GLsizei>(parts.size() * 6), 0);
  }

  // RenderPassContext::Backend
  unsigned UseProgram(ShaderKind kind) override {
    Program& p = Use(kind);
    SetMat4(p.Loc(kUViewProj), viewProj);
    SetLighting(p);
    return p.id;
  }
  void DrawMesh(const Mesh& mesh, int subMesh) override {
    GLMesh& g = Upload(mesh);
    glBindVertexArray(g.vao);
    if (subMesh < 0 || subMesh >= static_cast<int>(g.subs.size())) return;
    auto [offset, count] = g.subs[static_cast<size_t>(subMesh)];
    if (count > 0) DrawTriangles(count, offset);
  }

  GLDebugLines debugLines;

  template <class Map>
  void Sweep(Map& map) {
    for (auto it = map.begin(); it != map.end();) {
      if (frame - it->second.lastFrame > kStaleFrames) {
        if constexpr (std::is_same_v<typename Map::mapped_type, GLMesh>) FreeMesh(it->second);
        if constexpr (std::is_same_v<typename Map::mapped_type, GLTex>)
          glDeleteTextures(1, &it->second.id);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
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
  d.Collect(*scene);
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
  d.current = nullptr;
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
    for (PassSlot& slot : d.passes) {
      if (slot.background != background) continue;
      slot.pass->Draw(context, slot.items);
      d.current = nullptr;  // the pass may have changed the program in use
    }
  };
  d.Phase(DrawPhase::Background);
  if (d.backgroundPasses > 0) {
    drawPasses(true);
    glClear(GL_DEPTH_BUFFER_BIT);  // whatever depth they wrote, the scene draws over them
  }
  d.Phase(DrawPhase::Opaque);
  d.cullState = 0;
  glCullFace(GL_BACK);
  for (const Run& run : d.runs) d.DrawRun(run);
  d.SetCull(false);  // the passes and the blended surfaces are drawn two-sided
  d.Phase(DrawPhase::Passes);
  drawPasses(false);
  d.Phase(DrawPhase::Blended);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Item& it : d.blended) {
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

  d.Sweep(d.meshes);
  d.Sweep(d.textures);
  for (auto it = d.baked.begin(); it != d.baked.end();)
    it = d.frame - it->second.lastFrame > kStaleFrames ? d.baked.erase(it) : std::next(it);
}

bool GLRenderer::AddPass(RenderPass* pass) {
  Impl& d = *impl_;
  if (!pass) return false;
  for (const PassSlot& slot : d.passes)
    if (slot.pass == pass) return true;
  if (static_cast<int>(d.passes.size()) == kMaxPasses) {
    Log::Error("render pass: no room for more than " + std::to_string(kMaxPasses) + " passes");
    return false;
  }
  const auto index = static_cast<int8_t>(d.passes.size());
  for (ShaderKind k : pass->kinds()) {
    const int i = static_cast<int>(k);
    if (i < 0 || i >= kShaderKindLimit) {
      Log::Error("render pass: claims an unknown shader kind " + std::to_string(i));
      return false;
    }
    if (d.passOf[static_cast<size_t>(i)] != kNoPass) {
      Log::Error(std::string("render pass: kind ") + ShaderKindName(k) +
                 " is claimed by another pass already");
      return false;
    }
  }
  for (ShaderKind k : pass->kinds()) d.passOf[static_cast<size_t>(k)] = index;
  d.passes.push_back({pass, {}, pass->stage() == RenderPass::Stage::Background});
  if (d.passes.back().background) ++d.backgroundPasses;
  d.passes.back().items.reserve(32);
  // The pass's programs are made now, ahead of its first frame, as the built-in ones are.
  std::vector<Program*> programs;
  for (ShaderKind k : pass->kinds())
    if (IsCustomShaderKind(k)) programs.push_back(&d.ProgramFor(k));
  if (!programs.empty()) d.Warm(programs, programs);
  return true;
}

unsigned RenderPassContext::UseProgram(ShaderKind kind) const { return backend_->UseProgram(kind); }

void RenderPassContext::DrawMesh(const Mesh& mesh, int subMesh) const {
  backend_->DrawMesh(mesh, subMesh);
}

void GLRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& out) {
  // RGBA is the one read format every GL and GL ES context must offer.
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = raw.data() + static_cast<size_t>(height - 1 - y) * width * 4;
    uint8_t* dst = out.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
}

void GLRenderer::Finish() { glFinish(); }

const char* DrawPhaseName(DrawPhase phase) {
  switch (phase) {
    case DrawPhase::Clear:
      return "clear";
    case DrawPhase::Background:
      return "background";
    case DrawPhase::Opaque:
      return "opaque";
    case DrawPhase::Passes:
      return "passes";
    case DrawPhase::Blended:
      return "blended";
    case DrawPhase::Overlay:
      return "overlay";
    case DrawPhase::Count:
      break;
  }
  return "?";
}

void GLRenderer::MarkPhase(DrawPhase next) { impl_->Phase(next); }

void GLRenderer::SetPhaseHook(DrawPhaseHook* hook) { impl_->hook = hook; }

void GLRenderer::EnableGpuTimes(bool on) {
  Impl& d = *impl_;
  if (!on) {
    d.timer.reset();
    return;
  }
  if (!d.timer) d.timer = std::make_unique<GLPassTimer>();
  if (!d.timer->available()) {
    Log::Info("gpu times: this context has no timer queries");
    d.timer.reset();
  }
}

bool GLRenderer::gpuTimes(GpuTimes& out) const { return impl_->timer && impl_->timer->latest(out); }

std::string GLRenderer::ContextVersion() {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v ? v : "";
}

}  // namespace eng
