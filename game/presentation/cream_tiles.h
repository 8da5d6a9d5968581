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
// `blocks` marks the small squares (kBlockSize pixels, within a tile) through which a ray can
// cross the surface's reach of a listed ball; `proxies`, the screen squares the march shades, are
// the squares of two by two blocks that hold one. The smooth union swells past a ball's radius only
// where balls crowd together: by a quarter of the blend distance for two, about half of it for
// four. The proxies allow kSurfaceReach of it (more balls than that crowd only inside the foam,
// where other balls' areas cover the pixels anyway), so pixels whose ray only grazes the blend zone
// are not shaded; the ball lists keep the whole blend distance.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/math.h"

namespace game {

struct CreamTiles {
  static constexpr int kCapacity = 256;
  static constexpr int kTileSize = 16;          // pixels
  static constexpr int kBlockSize = 2;          // pixels: the coverage's grain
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
  // The blocks (row-major from the bottom-left, blockSize pixels each; the tile size's own when
  // it is no multiple of kBlockSize): 1 where the surface can be.
  std::vector<uint8_t> blocks;
  int blocksX = 0, blocksY = 0, blockSize = kBlockSize;
  // Those blocks by squares of 2 x 2, x0, y0, x1, y1 in pixels (from the bottom-left; cut at the
  // screen's edge), row after row.
  std::vector<eng::Vec4> proxies;

  CreamTiles();
  void Build(eng::Vec3 origin, std::span<const eng::Vec4> pos, std::span<const float> size,
             int count, float smoothness, const eng::Mat4& viewProjection, int width, int height,
             float radiusScale = 0.5f, int tileSizePixels = kTileSize);

 private:
  std::vector<int> ballRect_;        // x0, y0, x1, y1 tile rectangle per ball (inclusive)
  std::vector<eng::Vec4> ballArea_;  // its surface's area in pixels, then in blocks (inclusive)
  std::vector<int> cursor_;
  // The eye rays through a grid of cells, as cones.
  struct Cones {
    std::vector<eng::Vec3> corners;  // ray directions through the cells' corners
    std::vector<eng::Vec4> cones;    // per cell: axis, sine of the half-angle
    std::vector<float> cosines;      // per cell: cosine of the half-angle
  };
  Cones tileCones_, blockCones_;
};

}  // namespace game
