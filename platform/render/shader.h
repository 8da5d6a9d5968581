// Shader: the kinds of surface this engine draws, and property identifiers. Property names are
// interned once into small integers (Shader::PropertyToID("_Color")); materials and property
// blocks key their values by those integers, so per-frame code never hashes strings.
//
// Properties each kind reads (all optional; defaults in brackets):
//   Lit        "_Color" (1,1,1,1), "_MainTex" (white), "_Glossiness" (0.3), "_Emission" (0,0,0,0),
//              "_Wrap" (0: plain diffuse; above 0 a soft wrapped light for skin) with
//              "_SubsurfaceColor" (1,0.35,0.25,1: the tint where the light wraps). Lit surfaces
//              take the scene's blob shadows (blob_shadow.h).
//   Unlit      "_Color", "_MainTex"
//   Water      "_Color" (0.3,0.6,0.8,0.8; alpha is opacity), "_Glossiness" (0.8)
//   Fog        "_FogColor" (rgb colour, alpha opacity). Drawn blended, over the opaque scene, with
//              the opacity falling from full at uv.y = 0 to none at uv.y = 1.
//   FogRainbow "_FogColor": rainbow bands across uv.x tinted by rgb; alpha fades it all in.
//   Cream      the metaball protocol: "_NumParticles" (int), "_ParticlesPos" (vec4 array, xyz:
//              offset of ball i from the renderer object's world position, world axes and units),
//              "_ParticlesSize" (float array, ball diameter, 0 = gone), capacity 256; plus
//              "_Color" (1,1,1,1), "_Smoothness" (blend distance, 0.06 world units),
//              "_SizeScale" (ball radius per unit of size, 0.5: the size is a diameter).
//              Drawn by ray marching one merged surface; the renderer's own mesh is not drawn.
//              On a ParticleSystemRenderer whose system simulates in world space the positions
//              are taken as world positions.
//   Particle   "_Color" tint, "_MainTex" (soft round dot when unset); alpha blended sprites.
//   Backdrop   "_Color" (top) and "_FogColor" (bottom): an opaque, unlit vertical gradient over
//              uv.y with a few soft light discs, for a far quad behind the scene.
//   Vignette   "_Color" (rgb tint, alpha the strength at the corners): darkens toward the edges
//              of a quad over uv; drawn blended, for a quad just in front of the camera.
#pragma once

#include <string>
#include <string_view>

namespace eng {

enum class ShaderKind { Lit, Unlit, Water, Fog, FogRainbow, Cream, Particle, Backdrop, Vignette };

const char* ShaderKindName(ShaderKind kind);
// Drawn after every opaque surface, blended, without writing depth.
bool IsTransparent(ShaderKind kind);

class Shader {
 public:
  // The same name always gives the same identifier for the life of the process.
  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);  // "" for an unknown id
};

}  // namespace eng
