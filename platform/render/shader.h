// Shader: the kinds of surface this engine draws, the kinds a game registers (RegisterShaderKind),
// and property identifiers. Property names are interned once into small integers
// (Shader::PropertyToID("_Color")); materials and property blocks key their values by those
// integers, so per-frame code never hashes strings. Plain data: no GL needed.
//
// Properties each kind reads (all optional; defaults in brackets):
//   Lit        "_Color" (1,1,1,1), "_MainTex" (white), "_Glossiness" (0.3), "_Emission" (0,0,0,0),
//              "_Wrap" (0: plain diffuse; above 0 a soft wrapped light for skin) with
//              "_SubsurfaceColor" (1,0.35,0.25,1: the tint where the light wraps). Lit surfaces
//              take the scene's blob shadows (blob_shadow.h).
//   Unlit      "_Color", "_MainTex"
//   Water      "_Color" (0.3,0.6,0.8,0.8; alpha is opacity), "_Glossiness" (0.8)
//   Particle   "_Color" tint, "_MainTex" (soft round dot when unset); alpha blended sprites.
//
// A game's own looks (its fog, sky and vignette) are registered kinds. A registered kind is drawn
// by the renderer as a mesh with its own program (the uniforms it is
// given are listed in gl_shaders.h), unless a render pass claims it (render_pass.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The built-in kinds, then the registered ones from kFirstCustomShaderKind on.
enum class ShaderKind : int { Lit, Unlit, Water, Particle };
inline constexpr int kFirstCustomShaderKind = 64;
inline constexpr int kMaxCustomShaderKinds = 64;
inline constexpr int kShaderKindLimit = kFirstCustomShaderKind + kMaxCustomShaderKinds;

// A kind of surface added by a game. The sources are version-less GLSL written for GL 3.3 core
// and GL ES 3.0 at once, as the built-in ones are (gl_shaders.h gives the version line).
struct ShaderKindDesc {
  std::string name;            // unique, not empty
  std::string vertexSource;    // empty: the built-in mesh vertex shader (glsl::kMeshVertex)
  std::string fragmentSource;  // not empty
  bool transparent = false;    // drawn with the blended surfaces, far to near
};

// Registers a kind once per name and returns it; asking again with the same description gives
// the same kind. Nullopt, with the reason logged, for an empty name or fragment source or more
// than kMaxCustomShaderKinds kinds; a name already registered with different sources is the
// caller's mistake (ENG_ASSERT; nullopt in release). Kinds
// live as long as the process. Safe from any thread.
std::optional<ShaderKind> RegisterShaderKind(const ShaderKindDesc& desc);
// A registered kind's description; null for a built-in or unknown kind.
const ShaderKindDesc* FindShaderKind(ShaderKind kind);
bool IsCustomShaderKind(ShaderKind kind);

// The built-in or registered name; "?" for an unknown kind.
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
