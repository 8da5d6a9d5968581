/*
 * Compiles a vertex and a fragment body behind a shared header and links them. Failures are logged
 * with the caller's name and give 0, with the partial objects deleted.
 */
#include "platform/render/gl_program.h"

#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"

namespace eng::gl {

namespace {
GLuint Compile(GLenum type, const char* body, const char* name) {
  const char* parts[2] = {glsl::Header(gl::IsEs()), body};
  GLuint s = glCreateShader(type);
  // The header goes first because a GLSL version line must precede other code; null lengths mean
  // both strings end in a zero byte.
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("shader '") + name + "' does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, const char* name) {
  GLuint v = Compile(GL_VERTEX_SHADER, vertexBody, name);
  GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentBody, name);
  GLuint id = 0;
  if (v && f) {
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[4096] = {};
      glGetProgramInfoLog(id, sizeof log, nullptr, log);
      Log::Error(std::string("shader '") + name + "' does not link: " + log);
      glDeleteProgram(id);
      id = 0;
    }
  }
  // GL keeps an attached shader alive until its program goes, so deleting here does not harm the
  // linked program.
  if (v) glDeleteShader(v);
  if (f) glDeleteShader(f);
  return id;
}

}  // namespace eng::gl
