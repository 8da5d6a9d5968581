// Builds a GL program from version-less GLSL sources (the running context's version line is put
// in front, see gl_shaders.h). Needs a current context. Shared by the scene renderer and the UI
// overlay so both compile, link and report errors the same way.
#pragma once

#include "platform/render/gl_api.h"

namespace eng::gl {

// The linked program, or 0 after logging what failed to compile or link (`name` names it).
GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, const char* name);

}  // namespace eng::gl
