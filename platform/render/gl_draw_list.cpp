#include "platform/render/gl_draw_list.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/render/frustum.h"
#include "platform/render/gl_pass_list.h"
#include "platform/render/gl_uploads.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_world.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace eng {

namespace {

// Whether the drawn mesh is a closed surface: a baked mesh is as closed as its source.
bool Closed(Renderer* r, const Mesh* drawn) {
  if (r->kind() == RendererKind::SkinnedMesh)
    if (const Mesh* src = static_cast<SkinnedMeshRenderer*>(r)->sharedMesh().get())
      return src->closed;
  return drawn->closed;
}

// From the camera to the nearest point of the box (0 inside it).
float DistanceTo(const Vec3& camPos, const Bounds& b) {
  return glm::length(glm::max(glm::abs(camPos - b.center) - b.extents, Vec3(0.f)));
}

bool Batchable(const GLDrawItem& it) {
  return (it.material->shader == ShaderKind::Lit || it.material->shader == ShaderKind::Unlit) &&
         !it.renderer->propertyBlock() && it.mesh->vertexCount() <= kBatchMaxVertices;
}

}  // namespace

GLDrawList::GLDrawList() : defaultParticle_(Material::Create(ShaderKind::Particle, "Particle")) {
  opaque_.reserve(512);
  blended_.reserve(256);
  runs_.reserve(512);
  ranked_.reserve(256);
  rankNear_.reserve(256);
  batchVertices_.reserve(64 * 1024);
  batchIndices_.reserve(64 * 1024);
}

GLDrawList::~GLDrawList() {
  if (batchVao_) {
    glDeleteVertexArrays(1, &batchVao_);
    glDeleteBuffers(1, &batchVbo_);
    glDeleteBuffers(1, &batchEbo_);
  }
}

// The rank of a material or mesh (in order of first appearance), keeping its nearest distance.
int GLDrawList::Rank(const void* p, float distance) {
  auto it = std::find(ranked_.begin(), ranked_.end(), p);
  if (it != ranked_.end()) {
    const auto i = static_cast<size_t>(it - ranked_.begin());
    rankNear_[i] = std::min(rankNear_[i], distance);
    return static_cast<int>(i);
  }
  ranked_.push_back(p);
  rankNear_.push_back(distance);
  return static_cast<int>(ranked_.size()) - 1;
}

void GLDrawList::Collect(Scene& scene, const Mat4& viewProj, const Vec3& camPos, GLPassList& passes,
                         GLUploads& uploads) {
  opaque_.clear();
  passes.ClearItems();
  blended_.clear();
  ranked_.clear();
  rankNear_.clear();
  auto& slots = passes.slots();
  const Frustum frustum(viewProj);
  // Made here if no renderer has enabled in this scene yet: it adopts survivors of the load.
  RenderWorld* world = &scene.System<RenderWorld>();
  for (Renderer* r : world->renderers()) {
    if (!r->isActiveAndEnabled()) continue;
    const auto& mats = r->sharedMaterials();
    if (r->kind() == RendererKind::Particles) {
      Material* m = mats.empty() || !mats[0] ? defaultParticle_.get() : mats[0].get();
      if (const int8_t pass = passes.Of(m->shader); pass != GLPassList::kNoPass) {
        slots[static_cast<size_t>(pass)].items.push_back({r, m});
        continue;
      }
      float d = glm::length(r->transform().position() - camPos);
      blended_.push_back({r, m, nullptr, 0, d, Mat4(1.f)});
      continue;
    }
    const Mat4 model = r->transform().localToWorldMatrix();
    // Scaled to a point: every triangle is degenerate and nothing would be drawn.
    const bool collapsed = model[0] == Vec4(0.f) && model[1] == Vec4(0.f) && model[2] == Vec4(0.f);
    uint32_t handed = 0;  // the passes this renderer went to
    bool inView = false, tested = false;
    const Mesh* mesh = nullptr;
    Bounds bounds;
    for (size_t i = 0; i < mats.size(); ++i) {
      Material* m = mats[i].get();
      if (!m) continue;
      if (const int8_t pass = passes.Of(m->shader); pass != GLPassList::kNoPass) {
        const uint32_t bit = 1u << pass;
        if (!(handed & bit)) slots[static_cast<size_t>(pass)].items.push_back({r, m});
        handed |= bit;
        continue;
      }
      if (!tested) {
        tested = true;
        bounds = r->bounds();
        inView = !collapsed && frustum.Intersects(bounds);
        if (inView)
          mesh = uploads.MeshOf(r);
        else
          uploads.Keep(r,
                       r->kind() == RendererKind::Mesh
                           ? static_cast<MeshRenderer*>(r)->mesh()
                           : static_cast<SkinnedMeshRenderer*>(r)->sharedMesh().get(),
                       kBatchMaxVertices);
      }
      if (!inView) continue;
      if (!mesh || mesh->subMeshCount() == 0 || mesh->vertexCount() == 0) continue;
      int sub = std::min(static_cast<int>(i), mesh->subMeshCount() - 1);
      GLDrawItem it{r, m, mesh, sub, 0.f, model};
      it.bounds = bounds;
      if (IsTransparent(m->shader)) {
        it.distance = glm::length(bounds.center - camPos);
        blended_.push_back(it);
      } else {
        it.program = static_cast<int>(m->shader);
        it.distance = DistanceTo(camPos, bounds);
        it.materialRank = Rank(m, it.distance);
        it.index = static_cast<int>(opaque_.size());
        // A mirroring transform turns the winding over: such a renderer is drawn two-sided.
        it.cull = Closed(r, mesh) && glm::determinant(glm::mat3(model)) > 0.f;
        opaque_.push_back(it);
      }
    }
  }
  for (GLDrawItem& it : opaque_) it.meshRank = Rank(it.mesh, it.distance);
  for (GLDrawItem& it : opaque_) {
    it.materialNear = rankNear_[static_cast<size_t>(it.materialRank)];
    it.meshNear = rankNear_[static_cast<size_t>(it.meshRank)];
  }
  std::sort(opaque_.begin(), opaque_.end(), [](const GLDrawItem& a, const GLDrawItem& b) {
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
  std::sort(blended_.begin(), blended_.end(),
            [](const GLDrawItem& a, const GLDrawItem& b) { return a.distance > b.distance; });
  BuildRuns(uploads);
}

// Groups the sorted opaque items into runs and fills the batch buffer with the world-space
// vertices of every run of two or more items that can share one draw.
void GLDrawList::BuildRuns(GLUploads& uploads) {
  runs_.clear();
  batchVertices_.clear();
  batchIndices_.clear();
  for (size_t i = 0; i < opaque_.size();) {
    const GLDrawItem& a = opaque_[i];
    size_t n = 1;
    if (Batchable(a))
      while (i + n < opaque_.size() && opaque_[i + n].material == a.material &&
             opaque_[i + n].mesh == a.mesh && opaque_[i + n].subMesh == a.subMesh &&
             opaque_[i + n].cull == a.cull && Batchable(opaque_[i + n]))
        ++n;
    if (n < 2) {
      runs_.push_back({i, 1, false, 0, 0});
      ++i;
      continue;
    }
    const Mesh& mesh = *a.mesh;
    const auto& tris = mesh.triangles(a.subMesh);
    const size_t vn = static_cast<size_t>(mesh.vertexCount());
    bool inRange = true;
    for (uint32_t t : tris) inRange &= t < vn;
    if (!inRange) {  // refused when drawn, one by one, as when drawn alone
      for (size_t k = 0; k < n; ++k) runs_.push_back({i + k, 1, false, 0, 0});
      i += n;
      continue;
    }
    // Kept uploaded on its own as well: the frame only one of its renderers is in view (the
    // last hair of a field) then draws it alone without uploading anything new.
    uploads.Upload(mesh);
    const bool hasN = mesh.normals().size() == vn, hasUV = mesh.uv().size() == vn,
               hasC = mesh.colors().size() == vn;
    GLDrawRun run{i, n, true, batchIndices_.size() * sizeof(uint32_t), 0};
    for (size_t k = 0; k < n; ++k) {
      const Mat4& model = opaque_[i + k].model;
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
      const auto base = static_cast<uint32_t>(batchVertices_.size() / kFloatsPerVertex);
      for (size_t v = 0; v < vn; ++v) {
        const Vec3 p = Vec3(model * Vec4(mesh.vertices()[v], 1.f));
        const Vec3 nn = nm * (hasN ? mesh.normals()[v] : Vec3(0, 1, 0));
        const Vec2 uv = hasUV ? mesh.uv()[v] : Vec2(0.f);
        const Color c = hasC ? mesh.colors()[v] : Color(1.f);
        batchVertices_.insert(batchVertices_.end(),
                              {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
      }
      for (uint32_t t : tris) batchIndices_.push_back(base + t);
    }
    run.indexCount =
        static_cast<GLsizei>(batchIndices_.size() - run.indexOffset / sizeof(uint32_t));
    runs_.push_back(run);
    i += n;
  }
  if (batchIndices_.empty()) return;
  if (!batchVao_) {
    glGenVertexArrays(1, &batchVao_);
    glGenBuffers(1, &batchVbo_);
    glGenBuffers(1, &batchEbo_);
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchEbo_);
    GLUploads::SetupAttribs();
  }
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  const size_t vb = batchVertices_.size() * sizeof(float),
               ib = batchIndices_.size() * sizeof(uint32_t);
  // Grown with room to spare, then rewritten in place from frame to frame.
  if (vb > batchVboBytes_) {
    batchVboBytes_ = std::max(vb * 2, size_t{256 * 1024});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVboBytes_), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), batchVertices_.data());
  if (ib > batchEboBytes_) {
    batchEboBytes_ = std::max(ib * 2, size_t{64 * 1024});
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchEboBytes_), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), batchIndices_.data());
}

}  // namespace eng
