#include "game/presentation/cream_tiles.h"

#include <algorithm>
#include <cmath>

namespace game {

CreamTiles::CreamTiles() {
  balls.reserve(kCapacity);
  ballRect_.reserve(kCapacity * 4);
  ballArea_.reserve(kCapacity);
  tileArea_.reserve(68 * 120);
  proxies.reserve(68 * 120);
  proxyTiles.reserve(68 * 120);
  // A portrait 1080 x 1920 frame in 16 px tiles, and a generous list.
  header.reserve(68 * 120 * 2);
  cursor_.reserve(68 * 120);
  corners_.reserve(69 * 121);
  cones_.reserve(68 * 120);
  coneCos_.reserve(68 * 120);
  list.reserve(64 * 1024);
  listBalls.reserve(64 * 1024);
}

void CreamTiles::Build(eng::Vec3 origin, std::span<const eng::Vec4> pos,
                       std::span<const float> size, int count, float smoothness,
                       const eng::Mat4& vp, int width, int height, float radiusScale,
                       int tileSizePixels) {
  balls.clear();
  list.clear();
  listBalls.clear();
  proxies.clear();
  proxyTiles.clear();
  maxPerTile = 0;
  empty = true;
  const int ts = std::max(1, tileSizePixels);
  tileSize = ts;
  tilesX = std::max(1, (width + ts - 1) / ts);
  tilesY = std::max(1, (height + ts - 1) / ts);
  header.assign(static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY) * 2, 0.f);

  int n = std::clamp(count, 0, kCapacity);
  n = std::min(n, static_cast<int>(std::min(pos.size(), size.size())));
  const float k = std::max(0.f, smoothness);
  eng::Vec3 lo(0.f), hi(0.f);
  for (int i = 0; i < n; ++i) {
    const float s = size[static_cast<size_t>(i)];
    if (!(s > 0.f) || !std::isfinite(s)) continue;  // gone, or not a size at all
    eng::Vec3 c = origin + eng::Vec3(pos[static_cast<size_t>(i)]);
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) continue;
    float r = s * std::max(0.f, radiusScale);
    balls.emplace_back(c, r);
    eng::Vec3 reach(r + k);
    if (empty) {
      lo = c - reach;
      hi = c + reach;
      empty = false;
    } else {
      lo = glm::min(lo, c - reach);
      hi = glm::max(hi, c + reach);
    }
  }
  if (empty) {
    box = eng::Bounds();
    return;
  }
  box = eng::Bounds::FromMinMax(lo, hi);

  // Each ball's reach, as a cube, projected to a rectangle of tiles. The part of the cube before
  // the near plane is cut off first (no ray sees it): its corners beyond the plane and the points
  // where its edges cross it bound what is left.
  ballRect_.clear();
  ballArea_.clear();
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  // The screen area of a sphere's bounding cube, or an empty one (x1 < x0) when nothing of it
  // is on screen in front of the near plane.
  auto project = [&](eng::Vec3 centre, float reach) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    eng::Vec4 clip[8];
    int behind = 0;
    auto add = [&](const eng::Vec4& q) {
      const float w = std::max(q.w, 1e-6f);
      const float sx = (q.x / w * 0.5f + 0.5f) * fw, sy = (q.y / w * 0.5f + 0.5f) * fh;
      x0 = std::min(x0, sx);
      x1 = std::max(x1, sx);
      y0 = std::min(y0, sy);
      y1 = std::max(y1, sy);
    };
    for (int c = 0; c < 8; ++c) {
      eng::Vec3 p = centre + eng::Vec3((c & 1) ? reach : -reach, (c & 2) ? reach : -reach,
                                       (c & 4) ? reach : -reach);
      clip[c] = vp * eng::Vec4(p, 1.f);
      // In front of the near plane: z >= -w (and w > 0: an orthographic view has w = 1).
      if (clip[c].z + clip[c].w < 0.f || clip[c].w <= 1e-6f)
        ++behind;
      else
        add(clip[c]);
    }
    if (behind > 0 && behind < 8)
      for (const auto& e : kEdges) {
        const eng::Vec4 &a = clip[e[0]], &c = clip[e[1]];
        const float da = a.z + a.w, dc = c.z + c.w;
        if ((da < 0.f) == (dc < 0.f)) continue;
        add(a + (c - a) * (da / (da - dc)));
      }
    // Wholly behind the eye, or off screen: no ray meets it.
    if (behind == 8 || x1 < 0.f || y1 < 0.f || x0 >= fw || y0 >= fh)
      return eng::Vec4(1.f, 1.f, 0.f, 0.f);
    return eng::Vec4(x0, y0, x1, y1);
  };
  for (const eng::Vec4& b : balls) {
    const eng::Vec4 a = project(eng::Vec3(b), b.w + k);
    if (a.z < a.x) {
      ballRect_.insert(ballRect_.end(), {1, 1, 0, 0});
      ballArea_.emplace_back(1.f, 1.f, 0.f, 0.f);
      continue;
    }
    // Clamped while still floats: a far-off corner must not overflow the integer.
    auto tile = [ts](float v, float limit, int count) {
      return std::clamp(static_cast<int>(std::clamp(v, 0.f, limit)) / ts, 0, count - 1);
    };
    ballRect_.insert(ballRect_.end(), {tile(a.x, fw, tilesX), tile(a.y, fh, tilesY),
                                       tile(a.z, fw, tilesX), tile(a.w, fh, tilesY)});
    // Where its surface can be, in whole pixels outward.
    const eng::Vec4 s = project(eng::Vec3(b), b.w + kSurfaceReach * k);
    ballArea_.push_back(
        s.z < s.x ? s
                  : eng::Vec4(std::floor(std::max(s.x, 0.f)), std::floor(std::max(s.y, 0.f)),
                              std::ceil(std::min(s.z, fw)), std::ceil(std::min(s.w, fh))));
  }

  // Each tile's rays as a cone from the eye (its axis through the tile's middle, wide enough for
  // its corners), so that a ball is binned only into the tiles whose rays its reach can meet,
  // not into every tile of its rectangle. The eye is the view's centre of projection: where clip
  // space's (0, 0, 1, 0) comes from; a view without one (orthographic) keeps the rectangles.
  const eng::Mat4 inv = glm::inverse(vp);
  const eng::Vec4 eyeH = inv * eng::Vec4(0.f, 0.f, 1.f, 0.f);
  const bool cones = std::abs(eyeH.w) > 1e-12f;
  const eng::Vec3 eye = cones ? eng::Vec3(eyeH) / eyeH.w : eng::Vec3(0.f);
  if (cones) {
    auto dirAt = [&](float px, float py) {
      const eng::Vec4 f = inv * eng::Vec4(px / fw * 2.f - 1.f, py / fh * 2.f - 1.f, 1.f, 1.f);
      return glm::normalize(eng::Vec3(f) / f.w - eye);
    };
    corners_.resize(static_cast<size_t>(tilesX + 1) * static_cast<size_t>(tilesY + 1));
    for (int y = 0; y <= tilesY; ++y)
      for (int x = 0; x <= tilesX; ++x)
        corners_[static_cast<size_t>(y * (tilesX + 1) + x)] = dirAt(
            std::min(fw, static_cast<float>(x * ts)), std::min(fh, static_cast<float>(y * ts)));
    cones_.resize(static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY));
    coneCos_.resize(cones_.size());
    for (int y = 0; y < tilesY; ++y)
      for (int x = 0; x < tilesX; ++x) {
        const eng::Vec3 axis = dirAt(std::min(fw, (static_cast<float>(x) + 0.5f) * ts),
                                     std::min(fh, (static_cast<float>(y) + 0.5f) * ts));
        float cosA = 1.f;
        for (int c = 0; c < 4; ++c)
          cosA = std::min(
              cosA,
              glm::dot(axis,
                       corners_[static_cast<size_t>((y + (c >> 1)) * (tilesX + 1) + x + (c & 1))]));
        cosA = std::clamp(cosA - 1e-4f, -1.f, 1.f);  // a little wider against rounding
        cones_[static_cast<size_t>(y * tilesX + x)] =
            eng::Vec4(axis, std::sqrt(std::max(0.f, 1.f - cosA * cosA)));
        coneCos_[static_cast<size_t>(y * tilesX + x)] = cosA;
      }
  }
  // Whether ball i's reach can meet a ray of tile t: the angle between the tile's axis and the
  // ball is within the tile's half-angle plus the ball's angular radius.
  auto meets = [&](size_t i, size_t t, float reach) {
    if (!cones) return true;
    const eng::Vec3 v = eng::Vec3(balls[i]) - eye;
    const float d = glm::length(v);
    if (d <= reach) return true;  // the eye is inside it
    const float sinB = reach / d, cosB = std::sqrt(1.f - sinB * sinB);
    const eng::Vec4 cone = cones_[t];
    const float cosA = coneCos_[t], sinA = cone.w;
    // Both angles are at most a quarter turn: their sum's cosine is the bound.
    return glm::dot(eng::Vec3(cone), v) >= (cosA * cosB - sinA * sinB) * d;
  };

  // Counting sort into the flat list: count, prefix sums, fill.
  for (size_t i = 0; i < balls.size(); ++i) {
    const int* r = &ballRect_[i * 4];
    for (int y = r[1]; y <= r[3]; ++y)
      for (int x = r[0]; x <= r[2]; ++x) {
        const auto t = static_cast<size_t>(y * tilesX + x);
        if (meets(i, t, balls[i].w + k)) header[t * 2 + 1] += 1.f;
      }
  }
  cursor_.assign(static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY), 0);
  int total = 0;
  for (size_t t = 0; t < cursor_.size(); ++t) {
    int c = static_cast<int>(header[t * 2 + 1]);
    header[t * 2] = static_cast<float>(total);
    cursor_[t] = total;
    total += c;
    maxPerTile = std::max(maxPerTile, c);
  }
  list.assign(static_cast<size_t>(total), 0.f);
  listBalls.assign(static_cast<size_t>(total), eng::Vec4(0.f));
  tileArea_.assign(cursor_.size(), eng::Vec4(1e30f, 1e30f, -1e30f, -1e30f));
  for (size_t i = 0; i < balls.size(); ++i) {
    const int* r = &ballRect_[i * 4];
    const eng::Vec4 a = ballArea_[i];
    for (int y = r[1]; y <= r[3]; ++y)
      for (int x = r[0]; x <= r[2]; ++x) {
        const auto t = static_cast<size_t>(y * tilesX + x);
        if (!meets(i, t, balls[i].w + k)) continue;
        size_t e = static_cast<size_t>(cursor_[t]++);
        list[e] = static_cast<float>(i);
        listBalls[e] = balls[i];
        if (a.z < a.x || !meets(i, t, balls[i].w + kSurfaceReach * k)) continue;
        eng::Vec4& u = tileArea_[t];
        u = eng::Vec4(std::min(u.x, a.x), std::min(u.y, a.y), std::max(u.z, a.z),
                      std::max(u.w, a.w));
      }
  }
  // Each tile with balls, cut down to the areas where their surface can be.
  for (int y = 0; y < tilesY; ++y)
    for (int x = 0; x < tilesX; ++x) {
      const auto t = static_cast<size_t>(y * tilesX + x);
      if (header[t * 2 + 1] <= 0.f) continue;
      const float tx0 = static_cast<float>(x * ts), ty0 = static_cast<float>(y * ts);
      const eng::Vec4 u = tileArea_[t];
      const eng::Vec4 r(std::max(tx0, u.x), std::max(ty0, u.y),
                        std::min({tx0 + static_cast<float>(ts), u.z, fw}),
                        std::min({ty0 + static_cast<float>(ts), u.w, fh}));
      if (r.z <= r.x || r.w <= r.y) continue;
      proxies.push_back(r);
      proxyTiles.push_back(static_cast<int>(t));
    }
}

}  // namespace game
