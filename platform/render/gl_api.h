// The GL API the renderer is written against: libepoxy's loader on the desktop (GL 3.3 core or
// GL ES 3.0, picked at run time), emscripten's GL ES 3.0 headers in the browser (WebGL 2).
#pragma once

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

}  // namespace eng::gl
