// GLUploads: the GL copies of what the scene draws, cached from frame to frame: meshes (a vertex
// array, its buffers, one index range per sub-mesh), textures (and a white one standing in for
// none), and the meshes baked from skinned renderers whose blend shapes are weighted. Each entry
// is touched in every frame it is used and freed once it has gone unused for kStaleFrames.
// Depends on mesh, texture, material and skinned_mesh_renderer. Needs a current context for its
// whole life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/gl_api.h"
#include "platform/render/mesh.h"

namespace eng {

class Renderer;
class Texture2D;

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4
constexpr int kStaleFrames = 3;       // cached GL objects unused this long are freed

struct GLMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  uint64_t version = 0;
  size_t vboBytes = 0, eboBytes = 0;
  std::vector<std::pair<size_t, GLsizei>> subs;  // byte offset, index count
  int lastFrame = 0;
};

class GLUploads {
 public:
  GLUploads();
  ~GLUploads();
  GLUploads(const GLUploads&) = delete;
  GLUploads& operator=(const GLUploads&) = delete;

  // The renderer's frame count: what uses an entry from now on stamps it with this.
  void SetFrame(int frame) { frame_ = frame; }

  // The mesh's GL copy, uploaded again where the mesh changed since.
  GLMesh& Upload(const Mesh& mesh);
  // Marks the mesh's GL copy as used this frame, if it has one.
  void Touch(const Mesh* mesh);
  // Binds the texture's GL copy (uploaded where it changed) to GL_TEXTURE_2D and returns it; the
  // white texture for none.
  GLuint Texture(const Texture2D* t);
  // What a mesh or skinned renderer draws: its mesh, or the mesh baked with its blend-shape
  // weights; null for none.
  const Mesh* MeshOf(Renderer* r);
  // Keeps the cached GL copies of a renderer that is out of view this frame, so that turning the
  // camera does not free and upload them again; a mesh of at most `preloadVertices` vertices not
  // uploaded yet is uploaded now.
  void Keep(Renderer* r, const Mesh* mesh, int preloadVertices);
  // Frees the entries unused for longer than kStaleFrames.
  void Sweep();

  // The vertex layout of every vertex buffer the renderer draws (kFloatsPerVertex floats).
  static void SetupAttribs();

 private:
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
  static void FreeMesh(GLMesh& m);

  std::unordered_map<const Mesh*, GLMesh> meshes_;
  std::unordered_map<const Texture2D*, GLTex> textures_;
  std::unordered_map<InstanceId, Baked> baked_;
  GLuint white_ = 0;
  std::vector<float> scratch_;
  std::vector<uint32_t> scratchIdx_;
  int frame_ = 0;
  const int idMainTex_;
};

}  // namespace eng
