#include "platform/ui/sprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/sprite_paint.h"

namespace eng {

using namespace sprite_paint;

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
