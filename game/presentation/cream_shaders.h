// The cream's GLSL and its material kind. Screen rectangles that hold balls (CreamTiles'
// proxies) are rasterised into a half-size target; each fragment marches its eye ray against the
// smooth union of the balls that can reach it (per screen tile, from CreamTiles' lists; or every
// ball, the naive way) and writes the premultiplied foam colour and, to a second target, the
// hit's depth. The composite then upsamples that onto the scene with the scene's own depth.
// With CREAM_COUNT defined, the march instead writes what it did (1, hit, steps, ball tests) for
// the debug counts. Registered with the engine as the "Cream" shader kind on first use. Depends
// on platform/render's shader registry and its shared lighting chunk.
#pragma once

#include <string>

#include "platform/render/shader.h"

namespace game {

// The cream material kind (registered on the first call; the same kind every call after).
// Safe from any thread.
eng::ShaderKind CreamKind();

// The march's fragment source, the counting variant when `counting`.
std::string CreamFragmentSource(bool counting);

namespace cream_glsl {
extern const char* const kVertex;
// The fragment body; the shared lighting chunk goes in front of it.
extern const char* const kFragmentBody;
// The depth-aware upsample onto the scene (with kVertex).
extern const char* const kCompositeFragment;
}  // namespace cream_glsl

}  // namespace game
