// GLDrawList: what one frame draws, in the order it draws it. Collects the scene's enabled
// renderers, hands those whose kind a pass claims to that pass (gl_pass_list.h), culls the others
// against the view frustum, sorts the opaque ones by state and nearest first and the blended ones
// from far to near, and groups the opaque ones into runs, filling the batch buffer with the
// world-space vertices of every run that shares one draw. Depends on render_world (the
// renderers), frustum, gl_uploads (the meshes' GL copies) and gl_pass_list. Needs a current
// context for its whole life.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/math.h"
#include "platform/render/gl_api.h"

namespace eng {

class GLPassList;
class GLUploads;
class Material;
class Mesh;
class Renderer;
class Scene;

// Renderers sharing a mesh this small and a material are drawn as one batch, their vertices
// moved into world space here (the hairs of a leg: one draw instead of one each).
constexpr int kBatchMaxVertices = 512;

struct GLDrawItem {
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
struct GLDrawRun {
  size_t first, count;
  bool batched;
  size_t indexOffset;  // bytes into the batch index buffer
  GLsizei indexCount;
};

class GLDrawList {
 public:
  GLDrawList();
  ~GLDrawList();
  GLDrawList(const GLDrawList&) = delete;
  GLDrawList& operator=(const GLDrawList&) = delete;

  // This frame's lists from the scene seen through viewProj from camPos.
  void Collect(Scene& scene, const Mat4& viewProj, const Vec3& camPos, GLPassList& passes,
               GLUploads& uploads);

  const std::vector<GLDrawItem>& opaque() const { return opaque_; }
  const std::vector<GLDrawItem>& blended() const { return blended_; }
  const std::vector<GLDrawRun>& runs() const { return runs_; }
  // The vertex array of the batch buffer (0 before the first batch).
  GLuint batchVao() const { return batchVao_; }

 private:
  int Rank(const void* p, float distance);
  void BuildRuns(GLUploads& uploads);

  std::shared_ptr<Material> defaultParticle_;
  std::vector<GLDrawItem> opaque_, blended_;
  std::vector<GLDrawRun> runs_;
  std::vector<const void*> ranked_;  // materials, then meshes, in order of first appearance
  std::vector<float> rankNear_;      // the nearest item of each ranked material or mesh
  GLuint batchVao_ = 0, batchVbo_ = 0, batchEbo_ = 0;
  size_t batchVboBytes_ = 0, batchEboBytes_ = 0;
  std::vector<float> batchVertices_;
  std::vector<uint32_t> batchIndices_;
};

}  // namespace eng
