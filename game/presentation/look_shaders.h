// The game's own looks as shader kinds it registers with the engine (RegisterShaderKind), each on
// first use (the same kind every call after; safe from any thread):
//   FogKind        "_FogColor" (rgb colour, alpha opacity): blended over the opaque scene, the
//                  opacity falling from full at uv.y = 0 to none at uv.y = 1.
//   FogRainbowKind "_FogColor": rainbow bands across uv.x tinted by rgb; alpha fades it all in.
//   BackdropKind   "_Color" (top) and "_FogColor" (bottom): an unlit vertical gradient over uv.y
//                  with a few soft light discs, for a far quad behind the scene (BackdropPass
//                  draws it first, as the frame's background).
//   VignetteKind   "_Color" (rgb tint, alpha the strength at the corners): darkens toward the
//                  edges of a quad over uv; blended, for a quad just in front of the camera.
// Depends on platform/render's shader registry.
#pragma once

#include "platform/render/shader.h"

namespace game {

eng::ShaderKind FogKind();
eng::ShaderKind FogRainbowKind();
eng::ShaderKind BackdropKind();
eng::ShaderKind VignetteKind();

}  // namespace game
