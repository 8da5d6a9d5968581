#include "game/presentation/look_shaders.h"

#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"

namespace game {

namespace {

// The looks' fragment shaders; Register puts the mesh vertex shader's outputs (vUV, ...) in front.
const char* const kFog = R"(
uniform vec4 _FogColor;
layout(location = 0) out vec4 fragColor;
void main() {
  float fade = 1.0 - smoothstep(0.0, 1.0, vUV.y);
  fragColor = vec4(_FogColor.rgb, _FogColor.a * fade);
}
)";

const char* const kFogRainbow = R"(
uniform vec4 _FogColor;
layout(location = 0) out vec4 fragColor;
vec3 hue(float h) {
  vec3 k = abs(fract(vec3(h) + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return clamp(k - 1.0, 0.0, 1.0);
}
void main() {
  vec3 bands = mix(vec3(1.0), hue(vUV.x * 1.5 + vUV.y * 0.25), 0.55);
  float fade = 1.0 - smoothstep(0.0, 1.0, vUV.y);
  fragColor = vec4(bands * _FogColor.rgb / 0.7, _FogColor.a * fade);
}
)";

const char* const kBackdrop = R"(
uniform vec4 _Color;     // top
uniform vec4 _FogColor;  // bottom
layout(location = 0) out vec4 fragColor;
// A soft disc of light: full at its centre, gone at radius r.
float disc(vec2 p, vec2 c, float r) { return 1.0 - smoothstep(r * 0.35, r, length(p - c)); }
void main() {
  float t = smoothstep(0.0, 1.0, vUV.y);
  vec3 c = mix(_FogColor.rgb, _Color.rgb, t);
  // Out-of-focus shapes far behind: a depth the flat gradient lacks.
  vec2 p = vUV * vec2(2.2, 1.0);
  float glow = disc(p, vec2(0.35, 0.82), 0.16) * 0.5 + disc(p, vec2(1.75, 0.7), 0.22) * 0.4 +
               disc(p, vec2(1.2, 0.93), 0.1) * 0.5 + disc(p, vec2(0.7, 0.6), 0.12) * 0.3 +
               disc(p, vec2(1.95, 0.95), 0.09) * 0.45 + disc(p, vec2(0.1, 0.5), 0.2) * 0.3;
  c = mix(c, vec3(1.0, 0.98, 1.0), clamp(glow, 0.0, 1.0) * 0.28);
  fragColor = vec4(c, 1.0);
}
)";

const char* const kVignette = R"(
uniform vec4 _Color;
layout(location = 0) out vec4 fragColor;
void main() {
  vec2 d = (vUV - 0.5) * vec2(1.0, 1.25);
  float a = smoothstep(0.32, 0.8, length(d)) * _Color.a;
  fragColor = vec4(_Color.rgb, a);
}
)";

// The mesh vertex shader with every vertex put on the far plane: what is drawn with it lies
// behind the whole scene, and is shaded only where no surface is (a GPU tests depth first).
std::string FarPlaneVertex() {
  std::string v = eng::glsl::kMeshVertex;
  const std::string from = "gl_Position = uViewProj * w;";
  const size_t at = v.find(from);
  if (!ENG_ASSERT(at != std::string::npos, "the mesh vertex shader's position line has moved"))
    return v;
  // Just inside the far plane, so that no clipping rounds it away.
  return v.replace(at, from.size(),
                   "gl_Position = uViewProj * w;\n  gl_Position.z = gl_Position.w * 0.99999;");
}

eng::ShaderKind Register(const char* name, const char* fragment, bool transparent,
                         const std::string& vertex = {}) {
  eng::ShaderKindDesc d;
  d.name = name;
  d.vertexSource = vertex;
  d.fragmentSource = std::string(eng::glsl::kMeshVaryings) + fragment;  // what the mesh gives
  d.transparent = transparent;
  const std::optional<eng::ShaderKind> k = eng::RegisterShaderKind(d);
  // Only another kind of the same name could refuse it: a build of the game gone wrong. Released,
  // the look then draws as a plain unlit mesh.
  if (!ENG_ASSERT(k.has_value(), "a look's shader kind could not be registered"))
    return eng::ShaderKind::Unlit;
  return *k;
}

}  // namespace

eng::ShaderKind FogKind() {
  static const eng::ShaderKind kind = Register("Fog", kFog, true);
  return kind;
}

eng::ShaderKind FogRainbowKind() {
  static const eng::ShaderKind kind = Register("FogRainbow", kFogRainbow, true);
  return kind;
}

eng::ShaderKind BackdropKind() {
  static const eng::ShaderKind kind = Register("Backdrop", kBackdrop, false, FarPlaneVertex());
  return kind;
}

eng::ShaderKind VignetteKind() {
  static const eng::ShaderKind kind = Register("Vignette", kVignette, true);
  return kind;
}

}  // namespace game
