// UiRenderer: the GL side of the UI overlay. Draws UiGeometry as textured, alpha-blended
// triangles over whatever is in the frame buffer, without depth. GLSL that also compiles as
// GL ES 3.0. Owned by the UiSystem and made only while a GL context is current.
// Depends on libepoxy, and on GLFW only to know whether its context is still current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Texture2D;
class UiGeometry;

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();  // frees its GL objects if its context is still current
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool ok() const { return program_ != 0; }
  // Returns the number of draw calls made.
  int Draw(const UiGeometry& geometry, int width, int height);
  // Forgets the GL objects without touching GL (their context has gone).
  void Abandon();

 private:
  unsigned TextureFor(const std::shared_ptr<Texture2D>& t);

  struct CachedTexture {
    std::shared_ptr<Texture2D> texture;
    unsigned id;
    uint64_t version;
  };
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int uScreen_ = -1, uTexture_ = -1;
  size_t capacity_ = 0;  // bytes in the vertex buffer
  std::vector<CachedTexture> textures_;
  void* context_ = nullptr;
};

}  // namespace eng
