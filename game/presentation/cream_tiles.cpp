#include "game/presentation/cream_tiles.h"

#include <algorithm>
#include <cmath>

namespace game {

CreamTiles::CreamTiles() {
  balls.reserve(kCapacity);
  ballRect_.reserve(kCapacity * 4);
  // A portrait 1080 x 1920 frame in 16 px tiles, and a generous list.
  header.reserve(68 * 120 * 2);
  cursor_.reserve(68 * 120);
  list.reserve(64 * 1024);
  listBalls.reserve(64 * 1024);
}

void CreamTiles::Build(eng::Vec3 origin, std::span<const eng::Vec4> pos,
                       std::span<const float> size, int count, float smoothness,
                       const eng::Mat4& vp, int width, int height, float radiusScale) {
  balls.clear();
  list.clear();
  listBalls.clear();
  maxPerTile = 0;
  empty = true;
  tilesX = std::max(1, (width + kTileSize - 1) / kTileSize);
  tilesY = std::max(1, (height + kTileSize - 1) / kTileSize);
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
        continue;
      }
      // Clamped while still floats: a far-off corner must not overflow the integer.
      auto tile = [](float v, float limit, int count) {
        return std::clamp(static_cast<int>(std::clamp(v, 0.f, limit)) / kTileSize, 0, count - 1);
      };
      tx0 = tile(x0, fw, tilesX);
      ty0 = tile(y0, fh, tilesY);
      tx1 = tile(x1, fw, tilesX);
      ty1 = tile(y1, fh, tilesY);
    }
    ballRect_.insert(ballRect_.end(), {tx0, ty0, tx1, ty1});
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
  for (size_t i = 0; i < balls.size(); ++i) {
    const int* r = &ballRect_[i * 4];
    for (int y = r[1]; y <= r[3]; ++y)
      for (int x = r[0]; x <= r[2]; ++x) {
        size_t e = static_cast<size_t>(cursor_[static_cast<size_t>(y * tilesX + x)]++);
        list[e] = static_cast<float>(i);
        listBalls[e] = balls[i];
      }
  }
}

}  // namespace game
