/*
 * Expands the queued lines into coloured end points, streams them into one vertex buffer and draws
 * them with a small program. The GL objects are made on the first call that has lines to draw.
 * Each path through Draw empties the queue, so lines last one frame even when the program cannot
 * be built.
 */
#include "platform/render/gl_debug_lines.h"

#include "platform/render/gl_api.h"

#include "platform/render/debug_lines.h"
#include "platform/render/gl_program.h"

namespace eng {

namespace {
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
const char* const kLineFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";
constexpr int kFloatsPerPoint = 7;
}  // namespace

GLDebugLines::~GLDebugLines() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void GLDebugLines::Draw(const Mat4& viewProj) {
  const std::span<const DebugLine> lines = DebugLines::Pending();
  if (lines.empty() || failed_) {
    DebugLines::Clear();
    return;
  }
  if (!program_) {
    program_ = gl::BuildProgram(kLineVertex, kLineFragment, "debug lines");
    if (!program_) {
      failed_ = true;
      DebugLines::Clear();
      return;
    }
    viewProjLoc_ = glGetUniformLocation(program_, "uViewProj");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Room for a full queue, 8192 * 2 * 7 floats or 458752 bytes, so the glBufferSubData below
    // always fits.
    glBufferData(
        GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(DebugLines::kCapacity * 2 * kFloatsPerPoint * sizeof(float)),
        nullptr, GL_STREAM_DRAW);
    const GLsizei stride = kFloatsPerPoint * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    // Colour follows the three position floats, 12 bytes into each 28-byte point.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    vertices_.reserve(DebugLines::kCapacity * 2 * kFloatsPerPoint);
  }
  vertices_.clear();
  // Must write floats in the order the attribute pointers above describe.
  for (const DebugLine& l : lines)
    for (const Vec3& p : {l.from, l.to})
      vertices_.insert(vertices_.end(),
                       {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
  glUseProgram(program_);
  glUniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, &viewProj[0][0]);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                  vertices_.data());
  glEnable(GL_DEPTH_TEST);
  // Lines are hidden by nearer surfaces but leave the depth buffer alone; writing is turned on
  // again because a later depth clear obeys this mask.
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
  glDepthMask(GL_TRUE);
  DebugLines::Clear();
}

}  // namespace eng
