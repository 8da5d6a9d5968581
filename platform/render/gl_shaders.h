// GLSL sources of the built-in shaders, written once for GL 3.3 core and GL ES 3.0: the sources
// carry no version line; Header() gives the one for the running context (GL ES when `es`).
//
// A registered kind's sources (shader.h) follow the same rules. Drawn as a mesh, its program
// gets what the built-in mesh kinds get, wherever it declares them: uModel, uViewProj, uNormalMat
// (mat3), the lighting uniforms of kLighting, "_Color", "_FogColor", "_Emission" (vec4),
// "_Glossiness" (float) and "_MainTex" (sampler2D, unit 0) from the material and the renderer's
// property block; with uNumOccluders declared also "_Wrap", "_SubsurfaceColor" and the blob
// shadows (uOccluders[16], uOccluderStrength[16]). kMeshVertex's outputs are vWorld, vNormal,
// vUV and vColor.
#pragma once

namespace eng::glsl {

const char* Header(bool es);
// One directional light, a sky/ground ambient and a Blinn-Phong highlight: the uniforms uCamPos,
// uLightDir, uLightColor, uAmbientSky, uAmbientGround and vec3 shade(base, n, v, gloss).
extern const char* const kLighting;
extern const char* const kMeshVertex;
// kMeshVertex's outputs (vWorld, vNormal, vUV, vColor) declared as a fragment shader's inputs.
extern const char* const kMeshVaryings;
extern const char* const kLitFragment;
extern const char* const kUnlitFragment;
extern const char* const kWaterFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

}  // namespace eng::glsl
