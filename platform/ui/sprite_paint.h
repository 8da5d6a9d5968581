// Sprite painting: the signed-distance shapes and the painter the UI's sprites are drawn with
// (sprites.h), for a game that draws sprites of its own from code. Distances are in pixels,
// negative inside; a painted texture fills in its pixels when they are first needed; Cached makes
// each sprite once per key and then shares it. Depends on render's Texture2D.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace eng::sprite_paint {

inline float Box(Vec2 p, Vec2 half, float r) {
  Vec2 q = glm::abs(p) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
inline float Disc(Vec2 p, float r) { return glm::length(p) - r; }
inline float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - r;
}
inline float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
inline std::vector<Vec2> StarPoints(float outer, float inner, int points) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    float a = 3.14159265f * 0.5f + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
    float r = i % 2 == 0 ? outer : inner;
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}
inline float Coverage(float d) { return Clamp01(0.5f - d); }
inline Color Over(Color dst, Color src) {  // src over dst, straight alpha
  float a = src.a + dst.a * (1.f - src.a);
  if (a <= 0.f) return Color(0.f);
  Vec3 c = (Vec3(src) * src.a + Vec3(dst) * dst.a * (1.f - src.a)) / a;
  return Color(c, a);
}

// A w × h texture painted from a function of the pixel centre relative to the middle (y up),
// when its pixels are first needed. A shape known to be `outside` everywhere farther than
// `clear` from the middle is not asked about those pixels, and one that is the same upside down
// (f(x, -y) == f(x, y) exactly) can say so with `mirrorY`: its lower half is copied.
template <class F>
std::shared_ptr<Texture2D> Paint(int w, int h, F f, float clear = 1e30f, Color outside = Color(0.f),
                                 bool mirrorY = false) {
  return std::make_shared<Texture2D>(w, h, outside, [=](Texture2D& t) {
    const float clear2 = clear * clear;
    const int rows = mirrorY ? (h + 1) / 2 : h;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) {
        const Vec2 p(x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f);
        if (glm::dot(p, p) > clear2) continue;
        const Color c = f(p);
        t.SetPixel(x, y, c);
        if (mirrorY) t.SetPixel(x, h - 1 - y, c);
      }
  });
}

// The sprite made once for `key` (made by `make` the first time) and shared after.
inline std::shared_ptr<Texture2D> Cached(const std::string& key,
                                         const std::function<std::shared_ptr<Texture2D>()>& make) {
  static std::map<std::string, std::shared_ptr<Texture2D>> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  return cache.emplace(key, make()).first->second;
}

// A cache key of a shape's name and its arguments.
inline std::string Key(const char* name, std::initializer_list<float> args) {
  std::string k = name;
  for (float a : args) {
    k.push_back(':');
    k.append(std::to_string(a));
  }
  return k;
}

}  // namespace eng::sprite_paint
