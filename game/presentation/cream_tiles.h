// CreamTiles: the CPU half of the cream (metaball) drawing. From one renderer's upload (the
// "_NumParticles" / "_ParticlesPos" / "_ParticlesSize" protocol) it builds the world-space balls,
// the box that bounds the merged surface, and per screen tile the list of balls whose influence
// can reach a ray through that tile, so that the shader tests a handful of balls per step
// instead of all of them. Plain data, no GL: testable headless. The cream pass (cream_pass.h)
// uploads what it builds.
//
// Ball i (i < count, count clamped to 0..256 and to the arrays' lengths) sits at origin +
// pos[i].xyz with radius size[i] × radiusScale (0.5 by default: the size is the ball's diameter,
// like a unit sphere's scale); balls of size <= 0 are left out. A ball reaches `radius +
// smoothness` (the blend distance), and it is binned into every tile its projected reach overlaps.
// `proxies` are the screen rectangles worth shading: per tile that holds balls, the tile cut down
// to where their surface can be. The smooth union swells past a ball's radius only where balls
// crowd together: by a quarter of the blend distance for two, about half of it for four. The
// proxies allow kSurfaceReach of it (more balls than that crowd only inside the foam, where other
// balls' areas cover the pixels anyway), so pixels whose ray only grazes the blend zone are not
// shaded; the ball lists keep the whole blend distance.
#pragma once

#include <span>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/math.h"

namespace game {

struct CreamTiles {
  static constexpr int kCapacity = 256;
  static constexpr int kTileSize = 16;          // pixels
  static constexpr int kListWidth = 1024;       // texels per row of the list texture
  static constexpr float kSurfaceReach = 0.5f;  // of the blend distance, past the radius

  std::vector<eng::Vec4> balls;  // xyz centre (world), w radius
  std::vector<float> header;     // per tile (row-major from the bottom-left): first entry, count
  std::vector<float> list;       // ball indices, tile after tile
  std::vector<eng::Vec4> listBalls;  // the same entries as the balls themselves (one fetch each)
  int tilesX = 0, tilesY = 0;
  int maxPerTile = 0;
  eng::Bounds box;  // world box around every ball's reach
  bool empty = true;
  int tileSize = kTileSize;  // pixels, as built
  // Per tile holding balls: x0, y0, x1, y1 in pixels (from the bottom-left), and its tile's index.
  std::vector<eng::Vec4> proxies;
  std::vector<int> proxyTiles;

  CreamTiles();
  void Build(eng::Vec3 origin, std::span<const eng::Vec4> pos, std::span<const float> size,
             int count, float smoothness, const eng::Mat4& viewProjection, int width, int height,
             float radiusScale = 0.5f, int tileSizePixels = kTileSize);

 private:
  std::vector<int> ballRect_;        // x0, y0, x1, y1 tile rectangle per ball (inclusive)
  std::vector<eng::Vec4> ballArea_;  // the same in pixels, not rounded to tiles
  std::vector<eng::Vec4> tileArea_;  // per tile: the union of its balls' areas
  std::vector<int> cursor_;
  std::vector<eng::Vec3> corners_;  // eye ray directions through the tiles' corners
  std::vector<eng::Vec4> cones_;    // per tile: axis, sine of the half-angle
  std::vector<float> coneCos_;      // per tile: cosine of the half-angle
};

}  // namespace game
