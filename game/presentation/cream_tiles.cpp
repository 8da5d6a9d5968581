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

  // Each ball's reach, as a cube, projected to a rectangle of tiles. A cube corner behind the
  // eye makes the projection unbounded: such a ball goes into every tile.
  ballRect_.clear();
  ballArea_.clear();
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  for (const eng::Vec4& b : balls) {
    float reach = b.w + k;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    int behind = 0;
    for (int c = 0; c < 8; ++c) {
      eng::Vec3 p = eng::Vec3(b) + eng::Vec3((c & 1) ? reach : -reach, (c & 2) ? reach : -reach,
                                             (c & 4) ? reach : -reach);
      eng::Vec4 clip = vp * eng::Vec4(p, 1.f);
      if (clip.w <= 1e-5f) {
        ++behind;
        continue;
      }
      float sx = (clip.x / clip.w * 0.5f + 0.5f) * fw;
      float sy = (clip.y / clip.w * 0.5f + 0.5f) * fh;
      x0 = std::min(x0, sx);
      x1 = std::max(x1, sx);
      y0 = std::min(y0, sy);
      y1 = std::max(y1, sy);
    }
    // A reach wholly behind the eye touches no ray: the ball is left out like one off screen.
    if (behind == 8) {
      ballRect_.insert(ballRect_.end(), {1, 1, 0, 0});
      ballArea_.emplace_back(0.f);
      continue;
    }
    const bool unbounded = behind > 0;
    int tx0, ty0, tx1, ty1;
    if (unbounded) {
      tx0 = ty0 = 0;
      tx1 = tilesX - 1;
      ty1 = tilesY - 1;
    } else {
      if (x1 < 0.f || y1 < 0.f || x0 >= fw || y0 >= fh) {  // off screen
        ballRect_.insert(ballRect_.end(), {1, 1, 0, 0});
        ballArea_.emplace_back(0.f);
        continue;
      }
      // Clamped while still floats: a far-off corner must not overflow the integer.
      auto tile = [ts](float v, float limit, int count) {
        return std::clamp(static_cast<int>(std::clamp(v, 0.f, limit)) / ts, 0, count - 1);
      };
      tx0 = tile(x0, fw, tilesX);
      ty0 = tile(y0, fh, tilesY);
      tx1 = tile(x1, fw, tilesX);
      ty1 = tile(y1, fh, tilesY);
    }
    ballRect_.insert(ballRect_.end(), {tx0, ty0, tx1, ty1});
    // Its area in pixels, whole pixels outward (the whole screen when unbounded).
    ballArea_.push_back(unbounded ? eng::Vec4(0.f, 0.f, fw, fh)
                                  : eng::Vec4(std::floor(std::max(x0, 0.f)),
                                              std::floor(std::max(y0, 0.f)),
                                              std::ceil(std::min(x1, fw)),
                                              std::ceil(std::min(y1, fh))));
  }

  // Counting sort into the flat list: count, prefix sums, fill.
  for (size_t i = 0; i < balls.size(); ++i) {
    const int* r = &ballRect_[i * 4];
    for (int y = r[1]; y <= r[3]; ++y)
      for (int x = r[0]; x <= r[2]; ++x) header[static_cast<size_t>(y * tilesX + x) * 2 + 1] += 1.f;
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
        size_t e = static_cast<size_t>(cursor_[t]++);
        list[e] = static_cast<float>(i);
        listBalls[e] = balls[i];
        eng::Vec4& u = tileArea_[t];
        u = eng::Vec4(std::min(u.x, a.x), std::min(u.y, a.y), std::max(u.z, a.z),
                      std::max(u.w, a.w));
      }
  }
  // Each tile with balls, cut down to its balls' areas.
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
