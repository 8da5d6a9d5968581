/*
 * Shader text for the mesh, water and particle programs, kept as string constants that need
 * Header()'s text in front. kMeshVertex feeds the lit, unlit and water fragment shaders through
 * four varyings, while the particle pair passes only a UV and a colour. The shared lighting and
 * varyings are macros because only string literals join at compile time; kLighting and
 * kMeshVaryings offer the same text to other code. Attribute slots have to match
 * GLUploads::SetupAttribs.
 */
#include "platform/render/gl_shaders.h"

namespace eng::glsl {

const char* Header(bool es) {
  // The version line has to come first in the joined source. GLSL ES gives fragment shaders no
  // default float precision, so it is set here; with highp in both stages, a uniform declared in
  // both, such as uModel for water, also agrees in precision, as linking requires.
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              "precision highp sampler2D;\n"
            : "#version 330 core\n";
}

// The normal goes through its own matrix, since uModel would tilt it off the surface under uneven
// scaling. It is left unnormalised: interpolation can shorten it anyway, so the lit and water
// shaders normalise it per pixel.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// Shared lighting: one directional light, a sky/ground ambient, Blinn-Phong highlight. Normals
// are turned toward the eye so that open or inside-out meshes still light sensibly.
#define ENG_LIGHTING                                                                    \
  "uniform vec3 uCamPos;\n"                                                             \
  "uniform vec3 uLightDir;\n"                                                           \
  "uniform vec3 uLightColor;\n"                                                         \
  "uniform vec3 uAmbientSky;\n"                                                         \
  "uniform vec3 uAmbientGround;\n"                                                      \
  "vec3 shade(vec3 base, vec3 n, vec3 v, float gloss) {\n"                              \
  "  if (dot(n, v) < 0.0) n = -n;\n"                                                    \
  "  vec3 l = -uLightDir;\n"                                                            \
  "  float diff = max(dot(n, l), 0.0);\n"                                               \
  "  vec3 amb = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);\n"                   \
  "  vec3 h = normalize(l + v);\n"                                                      \
  "  float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss * 0.6;\n" \
  "  return base * (amb + diff * uLightColor) + specular * uLightColor;\n"              \
  "}\n"

// kMeshVertex's outputs, as a fragment shader takes them.
#define ENG_MESH_VARYINGS "in vec3 vWorld;\nin vec3 vNormal;\nin vec2 vUV;\nin vec4 vColor;\n"

// shade() expects n, v and uLightDir at unit length, with uLightDir pointing the way the light
// travels. At gloss 0 the highlight vanishes; at 1 its exponent is 96 and its strength 0.6.
const char* const kLighting = ENG_LIGHTING;
// Names and types have to match kMeshVertex's outputs, or the program fails to link.
const char* const kMeshVaryings = ENG_MESH_VARYINGS;

// A _Wrap above 0 selects the skin branch: with _Wrap 0.5 and a surface turned slightly away (ndl
// -0.25), wrapped is 0.25 / 1.5 = 0.17 where plain diffuse gives 0, and band is 0.25. In
// blobShadow, 5.76 is 2.4 squared and has to follow the smoothstep's outer edge. Emission is added
// after the shadow, so it stays undimmed; alpha is written as 1, whatever the texture's alpha.
const char* const kLitFragment = ENG_MESH_VARYINGS ENG_LIGHTING R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _Emission;
uniform float _Wrap;           // 0: plain diffuse; up to 1: light wraps past the terminator
uniform vec4 _SubsurfaceColor;  // the tint light takes where it wraps (skin: a warm red)
uniform vec4 uOccluders[16];   // blob shadows: centre, radius
uniform float uOccluderStrength[16];
uniform int uNumOccluders;
layout(location = 0) out vec4 fragColor;

// How much of the sky the blob shadows' spheres hide from this point (1: none).
float blobShadow(vec3 p, vec3 n) {
  float lit = 1.0;
  for (int i = 0; i < uNumOccluders; ++i) {
    vec3 d = uOccluders[i].xyz - p;
    float r = uOccluders[i].w;
    // Past 2.4 radii a sphere darkens nothing (below): most pixels skip most spheres here.
    float l2 = dot(d, d);
    if (l2 >= 5.76 * r * r) continue;
    float l = sqrt(l2);
    float facing = clamp(dot(n, d) / max(l, 1e-4) * 0.7 + 0.3, 0.0, 1.0);
    float o = facing * clamp(r * r / max(l * l, 1e-4), 0.0, 1.0);
    o *= 1.0 - smoothstep(1.2 * r, 2.4 * r, l);
    lit *= 1.0 - uOccluderStrength[i] * o;
  }
  return lit;
}

void main() {
  vec4 base = _Color * texture(_MainTex, vUV) * vColor;
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCamPos - vWorld);
  vec3 c;
  if (_Wrap > 0.0) {
    // Soft skin: wrapped diffuse that never clips the base tone, a warm band where the light
    // turns away, a faint sheen at grazing angles.
    if (dot(n, v) < 0.0) n = -n;
    vec3 l = -uLightDir;
    float ndl = dot(n, l);
    float wrapped = clamp((ndl + _Wrap) / (1.0 + _Wrap), 0.0, 1.0);
    float band = clamp(1.0 - abs(ndl) * 2.0, 0.0, 1.0) * _Wrap;
    vec3 amb = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 64.0, _Glossiness)) * _Glossiness * 0.3;
    float grazing = 1.0 - max(dot(n, v), 0.0);
    float rim = grazing * grazing * grazing * 0.18;
    c = base.rgb * (amb * 0.62 + wrapped * uLightColor * 0.62) +
        band * 0.22 * _SubsurfaceColor.rgb * base.rgb + (highlight + rim) * uLightColor;
  } else {
    c = shade(base.rgb, n, v, _Glossiness);
  }
  fragColor = vec4(c * blobShadow(vWorld, n) + _Emission.rgb, 1.0);
}
)";

// Unlike the lit shader, this writes the alpha of the product, so tint, texture and vertex colour
// can each lower it.
const char* const kUnlitFragment = ENG_MESH_VARYINGS R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = _Color * texture(_MainTex, vUV) * vColor; }
)";

// Seen from straight above (ndv 1), fres is 0.02 and the sky takes about 14% of the colour; at a
// grazing angle fres nears 1 and the sky takes 97%. height shifts the depth tint by at most 0.35,
// reached about 0.06 from the still level. The rim relies on UVs running 0 to 1 across the
// surface, since it brightens the outer 3.5% on each side.
const char* const kWaterFragment = ENG_MESH_VARYINGS ENG_LIGHTING R"(
uniform vec4 _Color;
uniform float _Glossiness;
uniform mat4 uModel;  // the surface object's height is the still water's
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCamPos - vWorld);
  if (dot(n, v) < 0.0) n = -n;
  // The height field's slopes, steepened for the eye: small ripples still catch the light.
  n = normalize(vec3(n.x * 5.0, n.y, n.z * 5.0));
  float height = vWorld.y - uModel[3].y;
  vec3 l = -uLightDir;
  float ndv = max(dot(n, v), 0.0);
  // Schlick's fresnel for water: mostly see-through from above, a mirror at grazing angles.
  float fres = 0.02 + 0.98 * pow(1.0 - ndv, 5.0);
  // Depth tint: looking steeply down sees through more water, so a deeper, greener blue;
  // troughs are deeper still and crests thin and light.
  vec3 deep = _Color.rgb * vec3(0.45, 0.62, 0.78);
  float through = clamp(1.0 - ndv * 0.9, 0.0, 1.0) * 0.8 + 0.2 + clamp(height * 6.0, -0.35, 0.35);
  vec3 body = mix(deep, _Color.rgb * 1.1, clamp(through, 0.0, 1.0));
  float diff = max(dot(n, l), 0.0);
  vec3 amb = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 c = body * (amb * 0.6 + diff * uLightColor * 0.55);
  // The room in the surface: a soft sky with two bright window bands, so every ripple bends a
  // visible reflection; and the sun's glint (a tight core in a broad glow).
  vec3 r = reflect(-v, n);
  vec3 sky = mix(uAmbientSky * 0.75, uAmbientSky * 1.35, clamp(r.y * 0.5 + 0.5, 0.0, 1.0));
  float bands = smoothstep(0.75, 0.95, sin(r.x * 9.0 + r.z * 3.0) * 0.5 + 0.5) * step(0.0, r.y);
  sky += vec3(0.35, 0.38, 0.4) * bands;
  c = mix(c, sky, fres * 0.85 + 0.12);
  vec3 h = normalize(l + v);
  float ndh = max(dot(n, h), 0.0);
  c += uLightColor * (pow(ndh, 320.0) * 2.2 + pow(ndh, 40.0) * 0.22) * _Glossiness;
  // A bright meniscus where the water meets the walls.
  vec2 e = min(vUV, 1.0 - vUV);
  float rim = 1.0 - smoothstep(0.0, 0.035, min(e.x, e.y));
  c = mix(c, vec3(0.92, 0.98, 1.0), rim * 0.55);
  fragColor = vec4(c, clamp(_Color.a + fres * 0.5 + rim * 0.3, 0.0, 1.0));
}
)";

// There is no model matrix, so positions have to arrive in world space. Slot 1, the normal, is
// left unread; UV and colour keep slots 2 and 3 so that the common vertex layout fits.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// With uSoftDot set, the texture is ignored and a white disc is made from the UVs: r is 0 at the
// centre and 1 at the middle of an edge, and the disc is opaque to 0.4, half faded at 0.7 and gone
// at 1, so the quad's corners drop out. The discard spares blending and depth writes where almost
// no alpha is left.
const char* const kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform int uSoftDot;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 t;
  if (uSoftDot != 0) {
    float r = length(vUV - 0.5) * 2.0;
    t = vec4(1.0, 1.0, 1.0, 1.0 - smoothstep(0.4, 1.0, r));
  } else {
    t = texture(_MainTex, vUV);
  }
  fragColor = t * vColor * _Color;
  if (fragColor.a <= 0.003) discard;
}
)";

}  // namespace eng::glsl
