/*
 * Draws blended balls as soft foam by marching each fragment's eye ray through a box, and
 * registers that GLSL as a material kind. The vertex stage stretches a cube over the box and hands
 * on a world position, which the fragment stage uses only to aim the ray from the camera. The
 * fragment stage clips the ray to the box, gathers the balls it may meet, marches to the surface,
 * then shades it and writes its depth. CreamKind joins the strings with the engine's lighting
 * chunk and hands them to the registry once; later calls return the stored kind.
 */
#include "game/presentation/cream_shaders.h"

#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"

namespace game {

namespace cream_glsl {

const char* const kVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform vec3 uBoxMin;
uniform vec3 uBoxMax;
out vec3 vWorld;
void main() {
  vec3 w = mix(uBoxMin, uBoxMax, aPos + 0.5);
  vWorld = w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// main has to set the tile range, rayBalls and overflow before it first calls field, which picks
// its ball source from them. A 49th crossing ball sets overflow, and field then reads the whole
// tile list, so none is dropped. List entry 2500 sits at texel (452, 2). smin needs uK above zero,
// as it divides by it; two equal distances with uK 0.2 come out 0.05 lower, and distances at least
// uK apart give the plain minimum. A hit counts within 0.0008 * t, 0.008 at t = 10. Depth is the
// hit point's, not the box face's.
const char* const kFragmentBody = R"(
uniform mat4 uViewProj;
uniform vec3 uBoxMin;
uniform vec3 uBoxMax;
uniform vec4 _Color;
uniform float uK;          // blend distance
uniform int uNaive;        // 1: every ball at every step (for comparison)
uniform int uNumBalls;
uniform int uTilesX;
uniform int uTileSize;
uniform float uNear;
uniform sampler2D uBalls;   // RGBA32F, 256 x 1: centre, radius
uniform sampler2D uHeader;  // RG32F, tilesX x tilesY: first entry, count
uniform sampler2D uList;    // RGBA32F, 1024 wide: the tiles' balls (centre, radius)
layout(location = 0) out vec4 fragColor;

const int MAX_RAY_BALLS = 48;
vec4 rayBalls[MAX_RAY_BALLS];
int rayCount;

float smin(float a, float b, float k) {
  float h = max(k - abs(a - b), 0.0) / k;
  return min(a, b) - h * h * k * 0.25;
}

float fieldLocal(vec3 p) {
  float d = 1e9;
  for (int i = 0; i < rayCount; ++i) {
    vec4 b = rayBalls[i];
    d = smin(d, length(p - b.xyz) - b.w, uK);
  }
  return d;
}

float fieldAll(vec3 p) {
  float d = 1e9;
  for (int i = 0; i < uNumBalls; ++i) {
    vec4 b = texelFetch(uBalls, ivec2(i, 0), 0);
    d = smin(d, length(p - b.xyz) - b.w, uK);
  }
  return d;
}

// The whole list of this pixel's tile: for the rare ray that crosses more balls than it keeps.
int tileFirst, tileCount;
float fieldTile(vec3 p) {
  float d = 1e9;
  for (int i = 0; i < tileCount; ++i) {
    int e = tileFirst + i;
    vec4 b = texelFetch(uList, ivec2(e % 1024, e / 1024), 0);
    d = smin(d, length(p - b.xyz) - b.w, uK);
  }
  return d;
}

bool overflow;
float field(vec3 p) {
  if (uNaive != 0) return fieldAll(p);
  return overflow ? fieldTile(p) : fieldLocal(p);
}

vec3 fieldNormal(vec3 p) {
  const vec2 e = vec2(1.0, -1.0) * 0.0015;
  return normalize(e.xyy * field(p + e.xyy) + e.yyx * field(p + e.yyx) +
                   e.yxy * field(p + e.yxy) + e.xxx * field(p + e.xxx));
}

void main() {
  vec3 ro = uCamPos;
  vec3 rd = normalize(vWorld - uCamPos);
  // The ray's stretch inside the box.
  vec3 inv = 1.0 / rd;
  vec3 t0 = (uBoxMin - ro) * inv, t1 = (uBoxMax - ro) * inv;
  vec3 tmin = min(t0, t1), tmax = max(t0, t1);
  float tn = max(max(max(tmin.x, tmin.y), tmin.z), uNear);
  float tf = min(min(tmax.x, tmax.y), tmax.z);
  if (tn >= tf) discard;

  if (uNaive == 0) {
    // Only the balls of this pixel's tile whose reach the ray actually crosses, and only the
    // stretch of the ray where one of them is.
    ivec2 tile = ivec2(gl_FragCoord.xy) / uTileSize;
    vec2 hc = texelFetch(uHeader, tile, 0).rg;
    tileFirst = int(hc.r);
    tileCount = int(hc.g);
    rayCount = 0;
    int crossing = 0;
    float lo = 1e9, hi = -1e9;
    for (int i = 0; i < tileCount; ++i) {
      int e = tileFirst + i;
      vec4 b = texelFetch(uList, ivec2(e % 1024, e / 1024), 0);
      float reach = b.w + uK;
      vec3 oc = ro - b.xyz;
      float bq = dot(oc, rd);
      float c = dot(oc, oc) - reach * reach;
      float disc = bq * bq - c;
      if (disc < 0.0) continue;
      float s = sqrt(disc);
      lo = min(lo, -bq - s);
      hi = max(hi, -bq + s);
      if (rayCount < MAX_RAY_BALLS) rayBalls[rayCount++] = b;
      ++crossing;
    }
    overflow = crossing > MAX_RAY_BALLS;
    if (rayCount == 0) discard;
    tn = max(tn, lo);
    tf = min(tf, hi);
    if (tn >= tf) discard;
  }

  if (uNaive != 0) overflow = false;
  float t = tn;
  bool hit = false;
  for (int step = 0; step < 96; ++step) {
    float d = field(ro + rd * t);
    if (d < 0.0008 * t) { hit = true; break; }
    t += max(d, 0.0015);
    if (t > tf) break;
  }
  if (!hit) discard;

  vec3 p = ro + rd * t;
  vec3 n = fieldNormal(p);
  vec3 v = -rd;
  vec3 l = -uLightDir;
  // Occlusion from the field's density: a short probe along the normal finds the neighbours that
  // crowd the point (crevices between balls), a longer one the mass the point sits against.
  float d1 = field(p + n * 0.05), d2 = field(p + n * 0.14);
  float occ = clamp(1.0 - 3.2 * max(0.05 - d1, 0.0) - 1.6 * max(0.14 - d2, 0.0), 0.0, 1.0);
  occ = mix(0.45, 1.0, occ) * mix(0.78, 1.0, clamp(n.y * 0.8 + 0.35, 0.0, 1.0));
  // Fine bubbles: cells of a few millimetres, each a shallow dimple that catches less light.
  vec3 q = p * 38.0;
  vec3 cell = floor(q);
  vec3 rnd = fract(sin(vec3(dot(cell, vec3(12.9898, 78.233, 37.719)),
                            dot(cell, vec3(39.346, 11.135, 83.155)),
                            dot(cell, vec3(73.156, 52.235, 9.151)))) * 43758.5453);
  vec3 f = fract(q) - 0.5 - (rnd - 0.5) * 0.4;
  float bubble = smoothstep(0.22 + 0.2 * rnd.x, 0.05, length(f)) * (0.4 + 0.6 * rnd.y);
  // Soft, white, slightly translucent foam: wrapped diffuse, a broad sheen, thin bright edges.
  float ndl = dot(n, l);
  float wrap = clamp((ndl + 0.6) / 1.6, 0.0, 1.0);
  vec3 amb = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(l + v);
  float ndv = max(dot(n, v), 0.0);
  float sheen = pow(max(dot(n, h), 0.0), 20.0) * 0.22 + pow(max(dot(n, h), 0.0), 90.0) * 0.18;
  float edge = pow(1.0 - ndv, 2.5);
  // Light through the thin rim: a cool, lighter tint where the foam is seen edge-on.
  vec3 through = vec3(0.92, 0.96, 1.0) * edge * 0.25 * (0.5 + 0.5 * clamp(-ndl + 0.5, 0.0, 1.0));
  vec3 lit = amb * 0.82 + wrap * uLightColor * 0.78;
  vec3 c = _Color.rgb * lit * occ * (1.0 - 0.08 * bubble) + (sheen * occ + through) * uLightColor;
  // A soft shoulder instead of a clipped white: keeps the shading readable on bright foam.
  c = c / (1.0 + 0.18 * max(c - 0.8, 0.0));
  fragColor = vec4(c, mix(1.0, 0.82, edge));
  vec4 clip = uViewProj * vec4(p, 1.0);
  gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
}
)";

}  // namespace cream_glsl

eng::ShaderKind CreamKind() {
  // A function-local static is initialised once even when several threads arrive together; the
  // others wait for it. Whatever the lambda returns, the Unlit fallback included, stays the answer
  // for the rest of the run.
  static const eng::ShaderKind kind = [] {
    eng::ShaderKindDesc d;
    d.name = "Cream";
    d.vertexSource = cream_glsl::kVertex;
    // The order matters because GLSL needs names declared before use: main reads vWorld, uCamPos,
    // uLightDir and the light colours, none of which the body declares itself.
    d.fragmentSource =
        std::string("in vec3 vWorld;\n") + eng::glsl::kLighting + cream_glsl::kFragmentBody;
    const std::optional<eng::ShaderKind> k = eng::RegisterShaderKind(d);
    // Only another "Cream" kind could refuse it: a build of the game gone wrong. Released, the
    // fields then draw as their plain meshes, unlit.
    if (!ENG_ASSERT(k.has_value(), "the cream shader kind could not be registered"))
      return eng::ShaderKind::Unlit;
    return *k;
  }();
  return kind;
}

}  // namespace game
