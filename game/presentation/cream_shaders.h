// The cream's GLSL and its material kind. The far faces of a field's box are rasterised; each
// fragment marches its eye ray through the box against the smooth union of the balls that can
// reach it (per screen tile, from CreamTiles' lists; or every ball, the naive way). Registered
// with the engine as the "Cream" shader kind on first use. Depends on platform/render's shader
// registry and its shared lighting chunk.
#pragma once

#include "platform/render/shader.h"

namespace game {

// The cream material kind (registered on the first call; the same kind every call after).
// Safe from any thread.
eng::ShaderKind CreamKind();

namespace cream_glsl {
extern const char* const kVertex;
// The fragment body; the shared lighting chunk goes in front of it.
extern const char* const kFragmentBody;
}  // namespace cream_glsl

}  // namespace game
