#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "game/presentation/cream_tiles.h"

namespace game {
namespace {

using eng::Mat4;
using eng::Vec3;
using eng::Vec4;

class CreamTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pos.assign(256, Vec4(0.f));
    size.assign(256, 0.f);
    // Looking down +Z from the origin, GL conventions (z mirrored), 540 x 960.
    Mat4 view = glm::scale(Mat4(1.f), Vec3(1, 1, -1));
    vp = glm::perspective(glm::radians(60.f), 540.f / 960.f, 0.3f, 100.f) * view;
  }
  // The tiles (x, y) whose lists hold ball b.
  std::vector<glm::ivec2> TilesOf(int b) const {
    std::vector<glm::ivec2> out;
    for (int y = 0; y < t.tilesY; ++y)
      for (int x = 0; x < t.tilesX; ++x) {
        size_t h = static_cast<size_t>(y * t.tilesX + x) * 2;
        int first = static_cast<int>(t.header[h]), n = static_cast<int>(t.header[h + 1]);
        for (int i = 0; i < n; ++i)
          if (static_cast<int>(t.list[static_cast<size_t>(first + i)]) == b) out.push_back({x, y});
      }
    return out;
  }
  std::vector<Vec4> pos;
  std::vector<float> size;
  Mat4 vp;
  CreamTiles t;
};

TEST_F(CreamTilesTest, OnlyLiveBallsWithinTheCountAreKept) {
  pos[0] = Vec4(0, 0, 5, 0);
  size[0] = 0.5f;
  pos[1] = Vec4(1, 0, 5, 0);
  size[1] = 0.f;  // vanished
  pos[2] = Vec4(-1, 0, 5, 0);
  size[2] = 0.4f;
  pos[3] = Vec4(0, 1, 5, 0);
  size[3] = 0.6f;  // beyond the count
  t.Build(Vec3(0, 0, 1), pos, size, 3, 0.1f, vp, 540, 960);
  ASSERT_EQ(t.balls.size(), 2u);
  EXPECT_EQ(t.balls[0], Vec4(0, 0, 6, 0.25f));  // origin added, radius = size / 2
  EXPECT_EQ(t.balls[1], Vec4(-1, 0, 6, 0.2f));
  // The box holds each ball's reach (radius + blend distance).
  EXPECT_NEAR(t.box.min().x, -1.3f, 1e-5f);
  EXPECT_NEAR(t.box.max().x, 0.35f, 1e-5f);
  EXPECT_NEAR(t.box.max().z, 6.35f, 1e-5f);

  t.Build(Vec3(0, 0, 1), pos, size, 1, 0.1f, vp, 540, 960, 0.8f);  // a fuller ball
  EXPECT_FLOAT_EQ(t.balls[0].w, 0.4f);

  for (int count : {0, -5}) {
    t.Build(Vec3(0), pos, size, count, 0.1f, vp, 540, 960);
    EXPECT_TRUE(t.empty);
    EXPECT_TRUE(t.list.empty());
  }
  // A count past the capacity or the arrays reads no further than they go.
  std::vector<float> shortSize(2, 0.3f);
  t.Build(Vec3(0), pos, shortSize, 1000, 0.1f, vp, 540, 960);
  EXPECT_EQ(t.balls.size(), 2u);
}

// Rays through the pixels of every tile, tested against each ball's reach by hand: a tile one of
// whose rays meets a reach lists that ball (nothing is missed), and a ball is listed in fewer
// tiles than its screen rectangle holds (the corners its round reach cannot reach are left out).
// The proxies cover every pixel whose ray comes within the surface's reach of a ball, and stay
// inside their tiles.
TEST_F(CreamTilesTest, EachBallIsListedInTheTilesWhoseRaysMeetItsReach) {
  pos[0] = Vec4(0, 0, 5, 0);
  size[0] = 0.5f;
  pos[1] = Vec4(1.2f, -2, 8, 0);
  size[1] = 0.3f;
  pos[2] = Vec4(-0.3f, 0.2f, 1.2f, 0);  // near the eye: a large disc
  size[2] = 0.6f;
  const float k = 0.05f;
  t.Build(Vec3(0), pos, size, 3, k, vp, 540, 960);
  EXPECT_EQ(t.tilesX, 34);  // 540 / 16 rounded up
  EXPECT_EQ(t.tilesY, 60);
  const Mat4 inv = glm::inverse(vp);
  // Whether the ray through a pixel passes within `blend` of the blend distance of ball b.
  auto meets = [&](float px, float py, int b, float blend) {
    Vec4 f = inv * Vec4(px / 540.f * 2.f - 1.f, py / 960.f * 2.f - 1.f, 1.f, 1.f);
    Vec3 d = glm::normalize(Vec3(f) / f.w);  // from the eye at the origin
    Vec3 c = Vec3(t.balls[b]);
    float along = glm::dot(c, d), reach = t.balls[b].w + blend * k;
    return along > 0.f && glm::length(c - d * along) <= reach;
  };
  auto inProxy = [&](float px, float py) {
    for (const Vec4& r : t.proxies)
      if (px >= r.x && px <= r.z && py >= r.y && py <= r.w) return true;
    return false;
  };
  for (int b = 0; b < 3; ++b) {
    const auto tiles = TilesOf(b);
    ASSERT_FALSE(tiles.empty());
    glm::ivec2 lo = tiles.front(), hi = tiles.front();
    for (auto v : tiles) lo = glm::min(lo, v), hi = glm::max(hi, v);
    if (b == 2) {
      EXPECT_LT(tiles.size(), static_cast<size_t>((hi.x - lo.x + 1) * (hi.y - lo.y + 1)));
    }
    int missed = 0, uncovered = 0, hits = 0;
    for (int y = 0; y < t.tilesY; ++y)
      for (int x = 0; x < t.tilesX; ++x) {
        const bool listed = std::find(tiles.begin(), tiles.end(), glm::ivec2(x, y)) != tiles.end();
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            const float px = static_cast<float>(x * 16 + sx * 5) + 0.5f;
            const float py = static_cast<float>(y * 16 + sy * 5) + 0.5f;
            if (px >= 540.f) continue;
            if (meets(px, py, b, CreamTiles::kSurfaceReach) && !inProxy(px, py)) ++uncovered;
            if (!meets(px, py, b, 1.f)) continue;
            ++hits;
            if (!listed) ++missed;
          }
      }
    EXPECT_GT(hits, 0) << "ball " << b;
    EXPECT_EQ(missed, 0) << "ball " << b;
    EXPECT_EQ(uncovered, 0) << "ball " << b;
  }
  // The proxies are the squares of 2 x 2 blocks, inside the target, over tiles that list balls;
  // they hold every marked block, and none overlaps another.
  const int bs = CreamTiles::kBlockSize;
  ASSERT_EQ(t.blockSize, bs);
  ASSERT_EQ(t.blocksX, (540 + bs - 1) / bs);
  std::vector<int> shaded(t.blocks.size(), 0);
  for (const Vec4& r : t.proxies) {
    EXPECT_EQ(std::fmod(r.x, 2.f * bs), 0.f);
    EXPECT_EQ(std::fmod(r.y, 2.f * bs), 0.f);
    EXPECT_EQ(r.z, std::min(540.f, r.x + 2.f * bs));
    EXPECT_EQ(r.w, std::min(960.f, r.y + 2.f * bs));
    for (float y = r.y; y < r.w; y += bs)
      for (float x = r.x; x < r.z; x += bs) {
        const int bx = static_cast<int>(x) / bs, by = static_cast<int>(y) / bs;
        ++shaded[static_cast<size_t>(by * t.blocksX + bx)];
        const int tile = (by * bs / 16) * t.tilesX + bx * bs / 16;
        if (t.blocks[static_cast<size_t>(by * t.blocksX + bx)]) {
          EXPECT_GT(t.header[static_cast<size_t>(tile) * 2 + 1], 0.f);
        }
      }
  }
  for (size_t b = 0; b < t.blocks.size(); ++b) {
    EXPECT_LE(shaded[b], 1);
    if (t.blocks[b]) {
      EXPECT_EQ(shaded[b], 1) << "block " << b;
    }
  }
  EXPECT_GE(t.maxPerTile, 1);
}

// The shaded area follows a round ball's outline, not its square: no more than a block's width
// past the pixels whose ray meets its surface's reach (a tile's rectangle would shade 4/pi of it).
TEST_F(CreamTilesTest, ProxiesHugARoundBall) {
  pos[0] = Vec4(0.1f, -0.2f, 5, 0);
  size[0] = 0.9f;
  const float k = 0.06f;
  t.Build(Vec3(0), pos, size, 1, k, vp, 540, 960, 0.5f, 8);
  const Mat4 inv = glm::inverse(vp);
  const Vec3 c = Vec3(t.balls[0]);
  const float reach = t.balls[0].w + CreamTiles::kSurfaceReach * k;
  int meeting = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      Vec4 f = inv * Vec4((x + 0.5f) / 540.f * 2.f - 1.f, (y + 0.5f) / 960.f * 2.f - 1.f, 1, 1);
      Vec3 d = glm::normalize(Vec3(f) / f.w);
      if (glm::length(c - d * glm::dot(c, d)) <= reach) ++meeting;
    }
  float shaded = 0.f;
  for (const Vec4& r : t.proxies) shaded += (r.z - r.x) * (r.w - r.y);
  ASSERT_GT(meeting, 2000);  // a disc some 50 pixels across
  EXPECT_GE(shaded, static_cast<float>(meeting));
  EXPECT_LT(shaded, 1.2f * static_cast<float>(meeting)) << shaded / static_cast<float>(meeting);
}

// Small balls placed by pixel: one in the middle of a tile is listed in that tile alone, one on
// the corner of four tiles in those four; every other tile stays empty.
TEST_F(CreamTilesTest, SmallBallsAreListedInTheirOwnTilesAndNowhereElse) {
  const float depth = 5.f;
  const Vec4 centreClip = vp * Vec4(0, 0, depth, 1);
  const float ndcZ = centreClip.z / centreClip.w;
  const Mat4 inv = glm::inverse(vp);
  auto atPixel = [&](float px, float py) {  // the world point at depth 5 under a pixel
    Vec4 w = inv * Vec4(px / 540.f * 2.f - 1.f, py / 960.f * 2.f - 1.f, ndcZ, 1.f);
    return Vec4(Vec3(w) / w.w, 0.f);
  };
  // A reach of 0.02 at depth 5 spans about 3 pixels each way.
  pos[0] = atPixel(10 * 16 + 8, 20 * 16 + 8);  // the middle of tile (10, 20)
  size[0] = 0.02f;
  pos[1] = atPixel(5 * 16, 8 * 16);  // the corner where tiles (4..5, 7..8) meet
  size[1] = 0.02f;
  t.Build(Vec3(0), pos, size, 2, 0.01f, vp, 540, 960);
  ASSERT_EQ(t.balls.size(), 2u);
  EXPECT_EQ(TilesOf(0), (std::vector<glm::ivec2>{{10, 20}}));
  EXPECT_EQ(TilesOf(1), (std::vector<glm::ivec2>{{4, 7}, {5, 7}, {4, 8}, {5, 8}}));
  int listed = 0;
  for (int i = 0; i < t.tilesX * t.tilesY; ++i)
    listed += static_cast<int>(t.header[static_cast<size_t>(i) * 2 + 1]);
  EXPECT_EQ(listed, 5);  // no far tile holds anything
  EXPECT_EQ(t.maxPerTile, 1);
}

TEST_F(CreamTilesTest, NonFiniteAndFarOffValuesAreSafe) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  pos[0] = Vec4(nan, 0, 5, 0);
  size[0] = 0.3f;
  pos[1] = Vec4(0, 0, 5, 0);
  size[1] = nan;
  pos[2] = Vec4(0, 0, 5, 0);
  size[2] = inf;
  pos[3] = Vec4(1e7f, 1e7f, 5, 0);  // projects billions of pixels away
  size[3] = 0.3f;
  pos[4] = Vec4(0, 0, 5, 0);
  size[4] = 0.3f;
  t.Build(Vec3(0), pos, size, 5, 0.05f, vp, 540, 960);
  ASSERT_EQ(t.balls.size(), 2u);  // the far-off one and the plain one
  EXPECT_TRUE(TilesOf(0).empty());
  EXPECT_FALSE(TilesOf(1).empty());
  EXPECT_TRUE(std::isfinite(t.box.center.x));
}

TEST_F(CreamTilesTest, BallsAcrossTheEyePlaneGoEverywhereOthersOffScreenNowhere) {
  pos[0] = Vec4(0, 0, 0.1f, 0);  // its reach crosses the eye plane
  size[0] = 0.5f;
  pos[1] = Vec4(50, 0, 5, 0);  // far to the right, off screen
  size[1] = 0.5f;
  pos[2] = Vec4(0, 0, -2, 0);  // its whole reach is behind the eye
  size[2] = 0.5f;
  t.Build(Vec3(0), pos, size, 3, 0.05f, vp, 540, 960);
  EXPECT_EQ(TilesOf(0).size(), static_cast<size_t>(t.tilesX * t.tilesY));
  EXPECT_TRUE(TilesOf(1).empty());
  EXPECT_TRUE(TilesOf(2).empty());
  EXPECT_EQ(t.balls.size(), 3u);  // still part of the surface and its box
  EXPECT_LE(t.box.min().z, -2.f);
}

}  // namespace
}  // namespace game
