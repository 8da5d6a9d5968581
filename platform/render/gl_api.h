// The GL API the renderer is written against: libepoxy's loader on the desktop (GL 3.3 core or
// GL ES 3.0, picked at run time), emscripten's GL ES 3.0 headers in the browser (WebGL 2), and
// the few GL chores that the renderer, the game's passes and the benchmarks share.
#pragma once

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace eng::gl {

// True when the current context is GL ES (the shaders then get the ES version line).
inline bool IsEs() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

// True when the current context lists the extension `name` exactly.
inline bool HasExtension(const char* name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const auto* e =
        reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}

// (Re)allocates the 2D texture `id` (made when 0) at w x h with no data, sampled nearest and
// clamped at its edges: the shape of every render target's attachment. Leaves it bound.
inline void AllocateTargetTexture(GLuint& id, GLint internal, GLenum format, GLenum type, int w,
                                  int h) {
  if (!id) glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace eng::gl
