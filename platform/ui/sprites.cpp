#include "platform/ui/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace eng {

namespace {

// Signed distances in pixels: negative inside.
float Box(Vec2 p, Vec2 half, float r) {
  Vec2 q = glm::abs(p) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float Disc(Vec2 p, float r) { return glm::length(p) - r; }
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - r;
}
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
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
std::vector<Vec2> StarPoints(float outer, float inner, int points) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    float a = 3.14159265f * 0.5f + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
    float r = i % 2 == 0 ? outer : inner;
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}
float Coverage(float d) { return Clamp01(0.5f - d); }
Color Over(Color dst, Color src) {  // src over dst, straight alpha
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

std::shared_ptr<Texture2D> Cached(const std::string& key,
                                  const std::function<std::shared_ptr<Texture2D>()>& make) {
  static std::map<std::string, std::shared_ptr<Texture2D>> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  return cache.emplace(key, make()).first->second;
}

std::string Key(const char* name, std::initializer_list<float> args) {
  std::string k = name;
  for (float a : args) {
    k.push_back(':');
    k.append(std::to_string(a));
  }
  return k;
}

}  // namespace

namespace Sprites {

std::shared_ptr<Texture2D> RoundedRect(int w, int h, int radius) {
  w = std::max(w, 1), h = std::max(h, 1);
  float r = std::clamp(static_cast<float>(radius), 0.f, std::min(w, h) * 0.5f);
  return Cached(Key("rrect", {float(w), float(h), r}), [&] {
    Vec2 half(w * 0.5f, h * 0.5f);
    return Paint(w, h, [=](Vec2 p) { return Color(1, 1, 1, Coverage(Box(p, half, r))); });
  });
}

std::shared_ptr<Texture2D> Circle(int size) {
  size = std::max(size, 1);
  return Cached(Key("circle", {float(size)}), [&] {
    const float r = size * 0.5f - 1.f;
    return Paint(
        size, size, [=](Vec2 p) { return Color(1, 1, 1, Coverage(Disc(p, r))); }, r + 1.f,
        Color(1, 1, 1, 0));
  });
}

std::shared_ptr<Texture2D> Star(int size, int points, float innerRatio) {
  size = std::max(size, 1);
  points = std::max(points, 3);
  return Cached(Key("star", {float(size), float(points), innerRatio}), [&] {
    float outer = size * 0.5f - 1.f;
    std::vector<Vec2> v = StarPoints(outer, outer * innerRatio, points);
    for (Vec2& q : v) q.y -= outer * 0.06f;  // the visual centre of a star sits below its tips
    // Nothing is drawn beyond a pixel past the tips (they sit outer * 1.06 from the middle at
    // most, after the shift).
    return Paint(
        size, size, [=](Vec2 p) { return Color(1, 1, 1, Coverage(Polygon(p, v))); },
        outer * 1.06f + 1.f, Color(1, 1, 1, 0));
  });
}

std::shared_ptr<Texture2D> Coin(int size) {
  size = std::max(size, 1);
  return Cached(Key("coin", {float(size)}), [&] {
    float r = size * 0.5f - 1.f;
    std::vector<Vec2> star = StarPoints(r * 0.45f, r * 0.2f, 5);
    return Paint(
        size, size,
        [=](Vec2 p) {
          Color c(0.f);
          c = Over(c, Color(0.72f, 0.45f, 0.05f, Coverage(Disc(p, r))));          // rim
          c = Over(c, Color(1.00f, 0.78f, 0.16f, Coverage(Disc(p, r * 0.82f))));  // face
          c = Over(c, Color(1.00f, 0.92f, 0.45f, Coverage(Polygon(p, star))));    // raised star
          float shine = Coverage(
              Segment(p, Vec2(-r * 0.45f, r * 0.2f), Vec2(-r * 0.2f, r * 0.5f), r * 0.06f));
          return Over(c, Color(1, 1, 1, shine * 0.6f * c.a));
        },
        r + 1.f);
  });
}

std::shared_ptr<Texture2D> Hand(int size) {
  size = std::max(size, 1);
  return Cached(Key("hand", {float(size)}), [&] {
    const float u = size / 100.f;  // drawn on a 100 × 100 grid, centred
    auto shape = [u](Vec2 p) {
      p /= u;
      float d = Box(p - Vec2(2, -22), Vec2(20, 18), 9);             // palm
      d = std::min(d, Segment(p, Vec2(-6, -10), Vec2(-6, 40), 7));  // index finger, up
      d = std::min(d, Segment(p, Vec2(6, -6), Vec2(6, 8), 7));      // folded fingers
      d = std::min(d, Segment(p, Vec2(16, -8), Vec2(16, 4), 6.5f));
      d = std::min(d, Segment(p, Vec2(-20, -20), Vec2(-30, -4), 6.5f));  // thumb
      d = std::min(d, Box(p - Vec2(2, -44), Vec2(14, 8), 4));            // wrist
      return d * u;
    };
    const float outline = 3.5f * u;
    return Paint(size, size, [=](Vec2 p) {
      float d = shape(p);
      Color c(0.15f, 0.15f, 0.2f, Coverage(d));
      return Over(c, Color(1, 1, 1, Coverage(d + outline)));
    });
  });
}

namespace {
// A slash from the top-left to the bottom-right, on the 100 × 100 grid of the icons below.
float Slash(Vec2 p) { return Segment(p, Vec2(-38, 38), Vec2(38, -38), 6); }
// A ring's arc of radius r and half-width w, on the right of the origin only (|angle| < 50°).
float Arc(Vec2 p, float r, float w) {
  float d = std::fabs(glm::length(p) - r) - w;
  const float a = std::atan2(p.y, p.x);
  return std::fabs(a) < 0.87f ? d : std::max(d, 4.f);
}
}  // namespace

std::shared_ptr<Texture2D> Speaker(int size, bool crossed) {
  size = std::max(size, 1);
  return Cached(Key("speaker", {float(size), crossed ? 1.f : 0.f}), [&] {
    const float u = size / 100.f;
    const std::vector<Vec2> cone = {{-34, -12}, {-18, -12}, {2, -30},
                                    {2, 30},    {-18, 12},  {-34, 12}};
    return Paint(size, size, [=](Vec2 p) {
      p /= u;
      p.x += 6.f;
      float d = Polygon(p, cone);
      if (crossed)
        d = std::min(d, Slash(p - Vec2(6, 0)));
      else
        d = std::min({d, Arc(p - Vec2(4, 0), 14, 3.5f), Arc(p - Vec2(4, 0), 28, 3.5f)});
      return Color(1, 1, 1, Coverage(d * u));
    });
  });
}

std::shared_ptr<Texture2D> MusicNote(int size, bool crossed) {
  size = std::max(size, 1);
  return Cached(Key("note", {float(size), crossed ? 1.f : 0.f}), [&] {
    const float u = size / 100.f;
    const std::vector<Vec2> beam = {{-12, 30}, {26, 38}, {26, 26}, {-12, 18}};
    return Paint(size, size, [=](Vec2 p) {
      p /= u;
      float d = Box(p - Vec2(-20, -26), Vec2(10, 7.5f), 7);  // heads
      d = std::min(d, Box(p - Vec2(18, -18), Vec2(10, 7.5f), 7));
      d = std::min(d, Segment(p, Vec2(-12, -24), Vec2(-12, 26), 3.5f));  // stems
      d = std::min(d, Segment(p, Vec2(26, -16), Vec2(26, 34), 3.5f));
      d = std::min(d, Polygon(p, beam));
      if (crossed) d = std::min(d, Slash(p));
      return Color(1, 1, 1, Coverage(d * u));
    });
  });
}

std::shared_ptr<Texture2D> Burst(int size, int rays) {
  size = std::max(size, 1);
  rays = std::max(rays, 1);
  return Cached(Key("burst", {float(size), float(rays)}), [&] {
    float r = size * 0.5f;
    return Paint(
        size, size,
        [=](Vec2 p) {
          float t = glm::length(p) / r;
          if (t >= 1.f) return Color(1, 1, 1, 0);
          float a = std::atan2(p.y, p.x);
          float ray = std::pow(std::fabs(std::cos(a * rays * 0.5f)), 6.f);
          float glow = std::max(0.f, 1.f - t * 2.5f);
          float alpha = std::clamp(ray * (1.f - t) + glow, 0.f, 1.f);
          return Color(1, 1, 1, alpha);
        },
        r, Color(1, 1, 1, 0), true);  // |cos| of the angle is the same below the middle
  });
}

std::shared_ptr<Texture2D> White() {
  static const std::shared_ptr<Texture2D> white = std::make_shared<Texture2D>(1, 1, Color(1.f));
  return white;
}

}  // namespace Sprites

}  // namespace eng
