// GLSL sources of the built-in shaders, written once for GL 3.3 core and GL ES 3.0: the sources
// carry no version line; Header() gives the one for the running context (GL ES when `es`).
#pragma once

namespace eng::glsl {

const char* Header(bool es);
extern const char* const kMeshVertex;
extern const char* const kLitFragment;
extern const char* const kUnlitFragment;
extern const char* const kWaterFragment;
extern const char* const kFogFragment;
extern const char* const kFogRainbowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kCreamVertex;
extern const char* const kCreamFragment;
extern const char* const kBackdropFragment;
extern const char* const kVignetteFragment;

}  // namespace eng::glsl
