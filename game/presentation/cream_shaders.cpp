/*
 * Renders foam in two GLSL passes: a march that finds where each fragment's eye ray meets a smooth
 * union of balls and shades it, and a composite that enlarges the result onto the scene. The march
 * passes depth on as colour bytes, which the composite unpacks to tell foam hidden by the scene
 * from foam in front of it, so packDepth and unpackDepth must change together. Both passes can
 * share one vertex shader, since they work from gl_FragCoord and need nothing interpolated. The
 * functions below join the march's source and register its non-counting form with the engine once.
 */
#include "game/presentation/cream_shaders.h"

#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"

namespace game {

namespace cream_glsl {

// Corners arrive in clip space already, so no matrix is applied, and w = 1 makes xy the viewport
// position directly: (-1, -1) is the lower left corner, (1, 1) the upper right. The fixed z of 0
// carries no foam depth: the composite sets gl_FragDepth itself, and the march sends its hit's
// depth to a colour output.
const char* const kVertex = R"(
layout(location = 0) in vec3 aPos;  // a proxy's corner (or a square's centre), in clip space
uniform float uPointSize;           // a square's side, when drawn as a point
void main() {
  gl_Position = vec4(aPos.xy, 0.0, 1.0);
  gl_PointSize = uPointSize;
}
)";

// The march keeps a ball when the ray crosses its radius plus uK, and the crossings' nearest and
// farthest ends bound the search. If more than 48 cross, rayBalls would be incomplete, so field
// reads the tile's full list. smin divides by uK, which must be above zero; two equal distances of
// 0.02 with uK = 0.04 blend to 0.01. The hit tolerance grows with distance (0.0016 at t = 2),
// steps are at least 0.0015, and a ray unresolved after 96 steps counts as a miss. List entry 2500
// is texel (452, 2) of a 1024-wide texture.
const char* const kFragmentBody = R"(
uniform mat4 uViewProj;
uniform mat4 uInvViewProj;
uniform vec2 uViewport;    // the target's size in pixels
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
layout(location = 0) out vec4 fragColor;  // counting: invocations, hits, steps, ball tests
#ifdef CREAM_COUNT
int cSteps = 0, cTests = 0;
#define TESTS(n) cTests += (n)
#define MISS() { fragColor = vec4(1.0, 0.0, float(cSteps), float(cTests)); return; }
#else
layout(location = 1) out vec4 fragDepth;  // the hit's window depth in 24 bits (rgb), a = 1
#define TESTS(n)
#define MISS() discard
#endif

const int MAX_RAY_BALLS = 48;
vec4 rayBalls[MAX_RAY_BALLS];
int rayCount;

float smin(float a, float b, float k) {
  float h = max(k - abs(a - b), 0.0) / k;
  return min(a, b) - h * h * k * 0.25;
}

float fieldLocal(vec3 p) {
  TESTS(rayCount);
  float d = 1e9;
  for (int i = 0; i < rayCount; ++i) {
    vec4 b = rayBalls[i];
    d = smin(d, length(p - b.xyz) - b.w, uK);
  }
  return d;
}

float fieldAll(vec3 p) {
  TESTS(uNumBalls);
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
  TESTS(tileCount);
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

// The surface normal: the field's gradient, carried through the smooth union in the same pass
// as the field (each ball's direction weighted as the union weighs its distance), instead of
// four more evaluations of the field.
vec3 gradStep(inout float d, vec3 g, vec3 p, vec4 b) {
  vec3 v = p - b.xyz;
  float l = max(length(v), 1e-6);
  float di = l - b.w;
  float h = max(uK - abs(d - di), 0.0) / uK;
  g = mix(g, v / l, d < di ? 0.5 * h : 1.0 - 0.5 * h);
  d = min(d, di) - h * h * uK * 0.25;
  return g;
}
vec3 fieldNormal(vec3 p) {
  float d = 1e9;
  vec3 g = vec3(0.0, 1.0, 0.0);
  if (uNaive != 0) {
    TESTS(uNumBalls);
    for (int i = 0; i < uNumBalls; ++i) g = gradStep(d, g, p, texelFetch(uBalls, ivec2(i, 0), 0));
  } else if (overflow) {
    TESTS(tileCount);
    for (int i = 0; i < tileCount; ++i) {
      int e = tileFirst + i;
      g = gradStep(d, g, p, texelFetch(uList, ivec2(e % 1024, e / 1024), 0));
    }
  } else {
    TESTS(rayCount);
    for (int i = 0; i < rayCount; ++i) g = gradStep(d, g, p, rayBalls[i]);
  }
  return normalize(g);
}

vec3 packDepth(float d) {
  float v = floor(clamp(d, 0.0, 1.0) * 16777215.0 + 0.5);
  float r = floor(v / 65536.0);
  v -= r * 65536.0;
  float g = floor(v / 256.0);
  return vec3(r, g, v - g * 256.0) / 255.0;
}

void main() {
  vec3 ro = uCamPos;
  vec4 farPoint = uInvViewProj * vec4(gl_FragCoord.xy / uViewport * 2.0 - 1.0, 1.0, 1.0);
  vec3 rd = normalize(farPoint.xyz / farPoint.w - uCamPos);
  // The ray's stretch inside the box.
  vec3 inv = 1.0 / rd;
  vec3 t0 = (uBoxMin - ro) * inv, t1 = (uBoxMax - ro) * inv;
  vec3 tmin = min(t0, t1), tmax = max(t0, t1);
  float tn = max(max(max(tmin.x, tmin.y), tmin.z), uNear);
  float tf = min(min(tmax.x, tmax.y), tmax.z);
  if (tn >= tf) MISS();

  if (uNaive == 0) {
    // Only the balls of this pixel's tile whose reach the ray actually crosses, and only the
    // stretch of the ray where one of them is.
    ivec2 tile = ivec2(gl_FragCoord.xy) / uTileSize;
    vec2 hc = texelFetch(uHeader, tile, 0).rg;
    tileFirst = int(hc.r);
    tileCount = int(hc.g);
    TESTS(tileCount);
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
    if (rayCount == 0) MISS();
    tn = max(tn, lo);
    tf = min(tf, hi);
    if (tn >= tf) MISS();
  }

  if (uNaive != 0) overflow = false;
  float t = tn;
  bool hit = false;
  for (int step = 0; step < 96; ++step) {
#ifdef CREAM_COUNT
    ++cSteps;
#endif
    float d = field(ro + rd * t);
    if (d < 0.0008 * t) { hit = true; break; }
    t += max(d, 0.0015);
    if (t > tf) break;
  }
  if (!hit) MISS();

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
  float alpha = mix(1.0, 0.82, edge);
#ifdef CREAM_COUNT
  fragColor = vec4(1.0, 1.0, float(cSteps), float(cTests)) + 0.0 * vec4(c, alpha);
#else
  fragColor = vec4(c * alpha, alpha);  // premultiplied: the upsample averages it
  vec4 clip = uViewProj * vec4(p, 1.0);
  fragDepth = vec4(packDepth(clip.z / clip.w * 0.5 + 0.5), 1.0);
#endif
}
)";

const char* const kCompositeFragment = R"(
uniform sampler2D uCream;   // half size: premultiplied colour, alpha
uniform sampler2D uCreamZ;  // half size: the hit's depth (rgb, 24 bits)
uniform sampler2D uDepth;   // full size: the opaque scene's depth
uniform vec2 uToHalf;       // half size / full size
uniform ivec2 uHalfMax;     // the half-size target's last texel
uniform int uHaveDepth;     // 0: no scene depth to read (drawn straight into the window)
uniform vec2 uProj;         // the projection's [2][2] and [3][2]; perspective when uProj.y != 0
layout(location = 0) out vec4 fragColor;

float unpackDepth(vec3 c) {
  vec3 v = floor(c * 255.0 + 0.5);
  return (v.r * 65536.0 + v.g * 256.0 + v.b) / 16777215.0;
}
// Distance from the eye for a window depth (for an orthographic camera: the depth itself).
float eyeDepth(float d) {
  float z = d * 2.0 - 1.0;
  return uProj.y != 0.0 ? uProj.y / (z + uProj.x) : d;
}

void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  float dp = 1.0;
  float limit = 1e30;
  if (uHaveDepth != 0) {
    dp = texelFetch(uDepth, px, 0).r;
    float e = eyeDepth(dp);
    limit = e * 1.004 + 0.002;
  }
  // The four half-size samples around this pixel, bilinear weights; a sample whose foam lies
  // behind what this pixel shows (the razor, the leg's edge) is left out, so that those edges
  // keep this pixel's sharpness.
  vec2 u = gl_FragCoord.xy * uToHalf - 0.5;
  vec2 f = u - floor(u);
  ivec2 b = ivec2(floor(u));
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  float nearest = 1.0;
  for (int i = 0; i < 4; ++i) {
    ivec2 o = ivec2(i & 1, i >> 1);
    ivec2 q = clamp(b + o, ivec2(0), uHalfMax);
    float w = (o.x == 1 ? f.x : 1.0 - f.x) * (o.y == 1 ? f.y : 1.0 - f.y) + 1e-3;
    vec4 c = texelFetch(uCream, q, 0);
    if (c.a > 0.0) {
      float z = unpackDepth(texelFetch(uCreamZ, q, 0).rgb);
      if (eyeDepth(z) > limit) continue;
      nearest = min(nearest, z);
    }
    sum += w * c;
    weights += w;
  }
  if (weights <= 0.0 || sum.a <= 0.0) discard;
  vec4 c = sum / weights;
  fragColor = c;
  // Mostly foam: its depth goes in, so that what is drawn later stays behind it; else the depth
  // stays as it was.
  gl_FragDepth = c.a >= 0.5 ? nearest : dp;
}
)";

}  // namespace cream_glsl

// Order matters: the define has to come before the body, whose #ifdef lines choose the outputs by
// it, and so does the lighting chunk, since the body uses uCamPos, uLightDir and the light colours
// without declaring them. The counting form has a single output and writes a value for a miss as
// well, so missed rays are counted; the other form discards them, which leaves the target's
// cleared zeros in place.
std::string CreamFragmentSource(bool counting) {
  // Wrapping the chosen literal in std::string makes each + a concatenation; two bare pointers
  // could not be added.
  return std::string(counting ? "#define CREAM_COUNT 1\n" : "") + eng::glsl::kLighting +
         cream_glsl::kFragmentBody;
}

// A function-local static holds the kind, so the first call registers it and C++ makes concurrent
// first callers wait for that to finish. The result is stored whatever it was: if registration is
// refused and Unlit is returned, later calls return Unlit too and do not try again.
eng::ShaderKind CreamKind() {
  static const eng::ShaderKind kind = [] {
    eng::ShaderKindDesc d;
    d.name = "Cream";
    d.vertexSource = cream_glsl::kVertex;
    // The kind gets the two-output form, so it needs a framebuffer with two colour attachments,
    // such as the one CreamTarget::BindHalf binds.
    d.fragmentSource = CreamFragmentSource(false);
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
