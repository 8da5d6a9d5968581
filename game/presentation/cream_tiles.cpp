#include "game/presentation/cream_tiles.h"

#include <algorithm>
#include <cmath>

namespace game {

CreamTiles::CreamTiles() {
  balls.reserve(kCapacity);
  ballRect_.reserve(kCapacity * 4);
  ballArea_.reserve(kCapacity);
  blocks.reserve(135 * 240);
  proxies.reserve(68 * 120);
  // A portrait 1080 x 1920 frame in 16 px tiles, and a generous list.
  header.reserve(68 * 120 * 2);
  cursor_.reserve(68 * 120);
  for (Cones* g : {&tileCones_, &blockCones_}) {
    g->corners.reserve(136 * 241);
    g->cones.reserve(135 * 240);
    g->cosines.reserve(135 * 240);
  }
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
  blocks.clear();
  blocksX = blocksY = 0;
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
  auto dirAt = [&](float px, float py) {
    const eng::Vec4 f = inv * eng::Vec4(px / fw * 2.f - 1.f, py / fh * 2.f - 1.f, 1.f, 1.f);
    return glm::normalize(eng::Vec3(f) / f.w - eye);
  };
  // The cones of a grid of `cell`-pixel cells, over cells [x0, x1) x [y0, y1) only.
  auto buildCones = [&](Cones& g, int cell, int cellsX, int cellsY, int x0, int y0, int x1,
                        int y1) {
    g.corners.resize(static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsY + 1));
    g.cones.resize(static_cast<size_t>(cellsX) * static_cast<size_t>(cellsY));
    g.cosines.resize(g.cones.size());
    const float c = static_cast<float>(cell);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        g.corners[static_cast<size_t>(y * (cellsX + 1) + x)] =
            dirAt(std::min(fw, static_cast<float>(x) * c), std::min(fh, static_cast<float>(y) * c));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const eng::Vec3* corner[4];
        for (int q = 0; q < 4; ++q)
          corner[q] = &g.corners[static_cast<size_t>((y + (q >> 1)) * (cellsX + 1) + x + (q & 1))];
        // Any axis inside the cell bounds it, with the half-angle to its farthest corner: the
        // corners' mean direction needs no further ray.
        const eng::Vec3 axis = glm::normalize(*corner[0] + *corner[1] + *corner[2] + *corner[3]);
        // The half-angle from its sine (a cross product), which small cells need: their
        // cosines all round to one in floats. Widened by a hundredth of a pixel or so against
        // rounding.
        float sinA = 0.f;
        for (const eng::Vec3* k : corner) sinA = std::max(sinA, glm::length(glm::cross(axis, *k)));
        sinA = std::min(1.f, sinA + 2e-5f);
        const float cosA = std::sqrt(std::max(0.f, 1.f - sinA * sinA));
        g.cones[static_cast<size_t>(y * cellsX + x)] = eng::Vec4(axis, sinA);
        g.cosines[static_cast<size_t>(y * cellsX + x)] = cosA;
      }
  };
  if (cones) buildCones(tileCones_, ts, tilesX, tilesY, 0, 0, tilesX, tilesY);
  // Whether ball i's reach can meet a ray of cell t of grid g: the angle between the cell's axis
  // and the ball is within the cell's half-angle plus the ball's angular radius.
  auto meetsIn = [&](const Cones& g, size_t i, size_t t, float reach) {
    if (!cones) return true;
    const eng::Vec3 v = eng::Vec3(balls[i]) - eye;
    const float d = glm::length(v);
    if (d <= reach) return true;  // the eye is inside it
    const float sinB = reach / d, cosB = std::sqrt(1.f - sinB * sinB);
    const eng::Vec4 cone = g.cones[t];
    const float cosA = g.cosines[t], sinA = cone.w;
    // Both angles are at most a quarter turn: their sum's cosine is the bound.
    return glm::dot(eng::Vec3(cone), v) >= (cosA * cosB - sinA * sinB) * d;
  };
  auto meets = [&](size_t i, size_t t, float reach) { return meetsIn(tileCones_, i, t, reach); };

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
  for (size_t i = 0; i < balls.size(); ++i) {
    const int* r = &ballRect_[i * 4];
    for (int y = r[1]; y <= r[3]; ++y)
      for (int x = r[0]; x <= r[2]; ++x) {
        const auto t = static_cast<size_t>(y * tilesX + x);
        if (!meets(i, t, balls[i].w + k)) continue;
        size_t e = static_cast<size_t>(cursor_[t]++);
        list[e] = static_cast<float>(i);
        listBalls[e] = balls[i];
      }
  }

  // The blocks where the surface can be: each ball's surface area, block by block, kept where
  // a ray of the block can meet the ball's surface reach and the block's tile lists balls.
  const int bs = ts % kBlockSize == 0 ? kBlockSize : ts;  // a block never straddles two tiles
  blockSize = bs;
  blocksX = (width + bs - 1) / bs;
  blocksY = (height + bs - 1) / bs;
  blocks.assign(static_cast<size_t>(blocksX) * static_cast<size_t>(blocksY), 0);
  int bx0 = blocksX, by0 = blocksY, bx1 = 0, by1 = 0;  // the blocks any surface area touches
  for (eng::Vec4& a : ballArea_) {
    if (a.z < a.x) continue;
    // In blocks, inclusive; the area is in whole pixels, so a right edge on a block's border
    // does not reach into the next one.
    a = eng::Vec4(std::clamp(static_cast<int>(a.x) / bs, 0, blocksX - 1),
                  std::clamp(static_cast<int>(a.y) / bs, 0, blocksY - 1),
                  std::clamp((static_cast<int>(a.z) - 1) / bs, 0, blocksX - 1),
                  std::clamp((static_cast<int>(a.w) - 1) / bs, 0, blocksY - 1));
    bx0 = std::min(bx0, static_cast<int>(a.x));
    by0 = std::min(by0, static_cast<int>(a.y));
    bx1 = std::max(bx1, static_cast<int>(a.z) + 1);
    by1 = std::max(by1, static_cast<int>(a.w) + 1);
  }
  if (bx0 >= bx1 || by0 >= by1) return;
  if (cones) buildCones(blockCones_, bs, blocksX, blocksY, bx0, by0, bx1, by1);
  const int perTile = ts / bs;
  for (size_t i = 0; i < balls.size(); ++i) {
    const eng::Vec4 a = ballArea_[i];
    if (a.z < a.x) continue;
    const float reach = balls[i].w + kSurfaceReach * k;
    for (int y = static_cast<int>(a.y); y <= static_cast<int>(a.w); ++y)
      for (int x = static_cast<int>(a.x); x <= static_cast<int>(a.z); ++x) {
        const auto b = static_cast<size_t>(y * blocksX + x);
        if (blocks[b]) continue;
        const auto t = static_cast<size_t>((y / perTile) * tilesX + x / perTile);
        if (header[t * 2 + 1] <= 0.f || !meetsIn(blockCones_, i, b, reach)) continue;
        blocks[b] = 1;
      }
  }
  // Squares of two by two blocks with a block marked: what the march shades. A rasterizer that
  // shades in squares of twice the block size (many do) shades each exactly once.
  for (int y = by0 - by0 % 2; y < by1; y += 2)
    for (int x = bx0 - bx0 % 2; x < bx1; x += 2) {
      bool any = false;
      for (int q = 0; q < 4 && !any; ++q) {
        const int qx = x + (q & 1), qy = y + (q >> 1);
        any = qx < blocksX && qy < blocksY && blocks[static_cast<size_t>(qy * blocksX + qx)];
      }
      if (any)
        proxies.emplace_back(static_cast<float>(x * bs), static_cast<float>(y * bs),
                             std::min(fw, static_cast<float>((x + 2) * bs)),
                             std::min(fh, static_cast<float>((y + 2) * bs)));
    }
}

}  // namespace game
