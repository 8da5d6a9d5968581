/*
 * Streams a frame's UI triangles into one vertex buffer and draws them batch by batch, blending
 * each over what is already there. The constructor builds the program and vertex layout that Draw
 * reuses; Draw has TextureFor bind each batch's texture, uploading pixels only when their version
 * changed. Construction and Draw need the GL context current. When that context is lost, Abandon
 * drops the object names so that nothing later passes them to GL.
 */
#include "platform/ui/ui_renderer.h"

// The GL header first: GLFW must not pull in the system GL header.
#include "platform/render/gl_api.h"
// clang-format off
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
// clang-format on

#include <algorithm>

#include "platform/render/gl_program.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_geometry.h"

namespace eng {

namespace {

// Maps pixels to clip space with the origin at the bottom left: on an 800-pixel-wide screen, x =
// 200 gives 200 / 800 * 2 - 1 = -0.5.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace

// Remembers the current context so the destructor can tell whether these object names still belong
// to it. If the program fails to build, program_ stays 0, ok() is false and Draw returns 0 at
// once.
UiRenderer::UiRenderer() : context_(glfwGetCurrentContext()) {
  program_ = gl::BuildProgram(kVertex, kFragment, "UI overlay");
  if (!program_) return;
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uTexture_ = glGetUniformLocation(program_, "uTexture");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  // The vertex array records the layout and the buffer each attribute reads, so Draw only has to
  // bind it. The locations 0, 1 and 2 must match those in the vertex shader.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, color)));
  // One draw into one pixel, cleared again: drivers finish compiling a program on its first
  // draw, which would otherwise stall the first frame.
  const UiVertex v[3] = {};
  glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STREAM_DRAW);
  glViewport(0, 0, 1, 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glUseProgram(0);
  glDisable(GL_BLEND);
  // The scissor box limits glClear, which the viewport does not, so the test stays on until this
  // pixel is wiped.
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glFinish();
}

UiRenderer::~UiRenderer() {
  if (!context_ || glfwGetCurrentContext() != context_) return;  // gone with its context
  for (auto& t : textures_) glDeleteTextures(1, &t.id);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void UiRenderer::Abandon() {
  textures_.clear();
  program_ = vao_ = vbo_ = 0;
  context_ = nullptr;
}

// Finds the texture by identity and leaves it bound, which is what Draw relies on. The entry
// shares ownership, so the address cannot be reused by another texture while it is cached. Filter
// and wrap settings are read only along with a new version.
unsigned UiRenderer::TextureFor(const std::shared_ptr<Texture2D>& t) {
  auto it = std::find_if(textures_.begin(), textures_.end(),
                         [&](const CachedTexture& c) { return c.texture == t; });
  if (it == textures_.end()) {
    GLuint id = 0;
    glGenTextures(1, &id);
    textures_.push_back({t, id, 0});
    it = textures_.end() - 1;
  }
  glBindTexture(GL_TEXTURE_2D, it->id);
  if (it->version != t->version()) {
    it->version = t->version();
    const GLint filter = t->filterLinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
  }
  return it->id;
}

int UiRenderer::Draw(const UiGeometry& geometry, int width, int height) {
  if (!ok() || width <= 0 || height <= 0) return 0;
  int draws = 0;
  const auto& vertices = geometry.vertices();
  if (!vertices.empty()) {
    // Only these three switches are put back afterwards; the viewport, blend function and texture
    // binding stay as Draw sets them.
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
                    blend = glIsEnabled(GL_BLEND);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uTexture_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    // Grows at least twofold, so a slowly growing UI seldom resizes: with 1000 bytes held, 1200
    // needed gives 2000, and 5000 needed gives 5000.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Passing null asks for fresh storage, so the driver need not wait for draws still reading the
    // previous contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    glActiveTexture(GL_TEXTURE0);
    // Batches must keep their order: without depth, later ones blend over earlier ones.
    for (const UiBatch& b : geometry.batches()) {
      TextureFor(b.texture);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
      ++draws;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
  }
  // Textures nobody else holds any more are freed.
  std::erase_if(textures_, [](CachedTexture& c) {
    // A count of one means only this cache holds the texture. Those in the geometry just drawn are
    // also held by its batches, so they survive until it is cleared.
    if (c.texture.use_count() > 1) return false;
    glDeleteTextures(1, &c.id);
    return true;
  });
  return draws;
}

}  // namespace eng
