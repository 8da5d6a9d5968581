/*
 * Turns the engine's meshes and textures into GL objects and decides when to refill or free them.
 * In a frame SetFrame comes first, since entries are stamped with frame_; MeshOf then picks or
 * bakes the mesh a renderer shows, Upload and Texture refresh the GL copies where version numbers
 * differ, and Keep stamps what is out of view. Sweep frees by those stamps, so it belongs after
 * the frame's uses. References from Upload and baked meshes from MeshOf last until Sweep erases
 * their entries.
 */
#include "platform/render/gl_uploads.h"

#include <iterator>

#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shader.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"

namespace eng {

GLUploads::GLUploads() : idMainTex_(Shader::PropertyToID("_MainTex")) {
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // The default minifying filter reads mipmap levels; with only level 0 present, the texture would
  // be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  scratch_.reserve(64 * 1024);
  scratchIdx_.reserve(64 * 1024);
  meshes_.reserve(256);
  textures_.reserve(64);
  baked_.reserve(64);
}

GLUploads::~GLUploads() {
  for (auto& [k, m] : meshes_) FreeMesh(m);
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white_);
}

void GLUploads::FreeMesh(GLMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ebo);
}

// Records the layout in the bound vertex array, reading from the bound GL_ARRAY_BUFFER, so both
// have to be bound first. A vertex is 12 floats or 48 bytes, with its attributes at bytes 0, 12,
// 24 and 32.
void GLUploads::SetupAttribs() {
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

GLMesh& GLUploads::Upload(const Mesh& mesh) {
  GLMesh& g = meshes_[&mesh];
  // Stamped before the early return, so that an unchanged mesh still in use is not swept.
  g.lastFrame = frame_;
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
  // An attribute counts only with exactly one value per vertex; otherwise every vertex gets an up
  // normal, UV 0 or white.
  const bool hasN = mesh.normals().size() == n, hasUV = mesh.uv().size() == n,
             hasC = mesh.colors().size() == n;
  scratch_.resize(n * kFloatsPerVertex);
  for (size_t i = 0; i < n; ++i) {
    float* f = &scratch_[i * kFloatsPerVertex];
    Vec3 p = mesh.vertices()[i];
    Vec3 nn = hasN ? mesh.normals()[i] : Vec3(0, 1, 0);
    Vec2 uv = hasUV ? mesh.uv()[i] : Vec2(0.f);
    Color c = hasC ? mesh.colors()[i] : Color(1.f);
    f[0] = p.x, f[1] = p.y, f[2] = p.z, f[3] = nn.x, f[4] = nn.y, f[5] = nn.z;
    f[6] = uv.x, f[7] = uv.y, f[8] = c.r, f[9] = c.g, f[10] = c.b, f[11] = c.a;
  }
  scratchIdx_.clear();
  g.subs.clear();
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& t = mesh.triangles(s);
    // Triangles set before the vertices shrank would make the GL read past the buffer: such a
    // sub-mesh is not drawn.
    bool inRange = true;
    for (uint32_t i : t) inRange &= i < n;
    ENG_ASSERT(inRange, "mesh '" + mesh.name + "': triangles index past the vertices; not drawn");
    // The offset is taken before the indices are appended: sub-meshes of 6 and 3 indices start at
    // bytes 0 and 24. A rejected one still gets an entry, with count 0, so subs keeps the mesh's
    // sub-mesh numbering.
    g.subs.emplace_back(scratchIdx_.size() * sizeof(uint32_t),
                        inRange ? static_cast<GLsizei>(t.size()) : 0);
    if (inRange) scratchIdx_.insert(scratchIdx_.end(), t.begin(), t.end());
  }
  // The index buffer binding belongs to the vertex array, so binding the array makes the element
  // writes below reach this mesh's own buffer.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const size_t vb = scratch_.size() * sizeof(float), ib = scratchIdx_.size() * sizeof(uint32_t);
  const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // Data of the same size overwrites the storage in place; any other size, or an empty mesh, goes
  // through glBufferData.
  if (vb == g.vboBytes && vb > 0)
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), scratch_.data());
  else
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), scratch_.data(), usage);
  g.vboBytes = vb;
  if (ib == g.eboBytes && ib > 0)
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), scratchIdx_.data());
  else
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), scratchIdx_.data(), usage);
  g.eboBytes = ib;
  return g;
}

void GLUploads::Touch(const Mesh* mesh) {
  // Looked up with find, so that a mesh never uploaded does not gain an empty entry.
  if (auto it = meshes_.find(mesh); it != meshes_.end()) it->second.lastFrame = frame_;
}

GLuint GLUploads::Texture(const Texture2D* t) {
  if (!t) return white_;
  GLTex& g = textures_[t];
  g.lastFrame = frame_;
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Filter and wrap are applied only here, so a change to filterLinear or repeat reaches the GL
  // once version() changes too.
  if (g.version != t->version()) {
    g.version = t->version();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
    GLint filter = t->filterLinear ? GL_LINEAR : GL_NEAREST;
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  return g.id;
}

const Mesh* GLUploads::MeshOf(Renderer* r) {
  if (r->kind() == RendererKind::Mesh) return static_cast<MeshRenderer*>(r)->mesh();
  if (r->kind() != RendererKind::SkinnedMesh) return nullptr;
  auto* s = static_cast<SkinnedMeshRenderer*>(r);
  const Mesh* src = s->sharedMesh().get();
  if (!src) return nullptr;
  // With all weights at zero the source mesh itself is drawn, so such renderers share one GL copy
  // and need no baking.
  bool anyWeight = false;
  for (float w : s->blendShapeWeights()) anyWeight |= w != 0.f;
  if (!anyWeight) return src;
  Baked& b = baked_[r->GetInstanceID()];
  b.lastFrame = frame_;
  // Bakes again only when the weights or the source mesh have a new version. The result goes into
  // the same Mesh object, so its key in meshes_ stays the same.
  if (b.weights != s->weightsVersion() || b.source != src->version()) {
    s->BakeMesh(*b.mesh);
    b.weights = s->weightsVersion();
    b.source = src->version();
  }
  return b.mesh.get();
}

void GLUploads::Keep(Renderer* r, const Mesh* mesh, int preloadVertices) {
  if (mesh) {
    if (auto it = meshes_.find(mesh); it != meshes_.end()) {
      it->second.lastFrame = frame_;
    } else if (mesh->vertexCount() <= preloadVertices && mesh->subMeshCount() > 0) {
      // A small mesh out of sight (a hair not yet grown, a piece still ahead) is uploaded when
      // its renderer is first met, not in the middle of play when it comes into view.
      Upload(*mesh);
    }
  }
  // Without this stamp the baked mesh would be swept, and the renderer would have to be baked
  // again on coming back into view.
  if (auto it = baked_.find(r->GetInstanceID()); it != baked_.end()) it->second.lastFrame = frame_;
  for (const auto& m : r->sharedMaterials())
    if (m)
      if (const Texture2D* t = m->GetTexture(idMainTex_).get())
        if (auto it = textures_.find(t); it != textures_.end()) it->second.lastFrame = frame_;
}

// An entry last used in frame 10 survives frame 13 (13 - 10 is not above 3) and goes in frame 14.
// The mesh and texture keys are not dereferenced here, so an entry may outlive the object it was
// made from.
void GLUploads::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame_ - it->second.lastFrame > kStaleFrames) {
      FreeMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastFrame > kStaleFrames) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // Erasing here frees only the baked mesh's own data; its GL copy sits in meshes_ and goes by its
  // own stamp.
  for (auto it = baked_.begin(); it != baked_.end();)
    it = frame_ - it->second.lastFrame > kStaleFrames ? baked_.erase(it) : std::next(it);
}

}  // namespace eng
