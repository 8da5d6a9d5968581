// CreamPass: draws every renderer whose material is of the cream kind (CreamKind(),
// cream_shaders.h) as one merged, ray-marched surface of the balls it uploads, between the
// opaque and the blended surfaces. The renderer's own mesh is not drawn.
//
// The foam is marched at half of the scene's size, and only over the screen rectangles that hold
// balls (CreamTiles' proxies), into CreamTarget's colour and hit-depth targets; it is then
// upsampled onto the scene over the same rectangles, each scene pixel taking only the half-size
// samples whose foam lies in front of its own opaque depth (so the foam's edges against the leg
// and the razor stay as sharp as the scene), and writing the foam's depth where it is mostly foam.
//
// The metaball protocol, read from the renderer's property block (else from the material):
//   "_NumParticles" (int), "_ParticlesPos" (vec4 array, xyz: offset of ball i from the renderer
//   object's world position, world axes and units), "_ParticlesSize" (float array, ball diameter,
//   0 = gone), capacity 256; plus "_Color" (1,1,1,1), "_Smoothness" (blend distance, 0.06 world
//   units) and "_SizeScale" (ball radius per unit of size, 0.5: the size is a diameter).
// On a ParticleSystemRenderer whose system simulates in world space the positions are world
// positions.
//
// Per renderer it keeps the tile lists (CreamTiles) and three float textures, reused from frame
// to frame and freed a few frames after the renderer was last drawn. Depends on platform/render's
// pass interface and GL; plain data until drawn, so it can be added headless.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "game/presentation/cream_target.h"
#include "game/presentation/cream_tiles.h"
#include "platform/core/object.h"
#include "platform/render/render_pass.h"

namespace eng {
class Engine;
}  // namespace eng

namespace game {

class CreamPass : public eng::RenderPass {
 public:
  CreamPass();
  ~CreamPass() override;

  // How fields are marched: per-tile ball lists (the normal way) or every ball at every step
  // (kept to measure the difference).
  enum class March { Tiled, Naive };
  void SetMarch(March m) { march_ = m; }
  March march() const { return march_; }

  // Whether the march's and the upsample's squares may be drawn as points (the normal way, where
  // the context's point sizes reach) or always as pairs of triangles (kept to compare).
  void SetPointSprites(bool on) { pointSprites_ = on; }

  // The cream kind; none if it could not be registered (see CreamKind).
  std::span<const eng::ShaderKind> kinds() const override {
    return eng::IsCustomShaderKind(kind_) ? std::span<const eng::ShaderKind>(&kind_, 1)
                                          : std::span<const eng::ShaderKind>();
  }
  void Draw(const eng::RenderPassContext& context,
            std::span<const eng::RenderPassItem> items) override;
  void ReleaseGL() override;

  // Fields with GL data kept (drawn within the last few frames).
  int fieldsKept() const { return static_cast<int>(fields_.size()); }

  // A debug mode that counts the march's work, for benchmarks. While on, every drawn frame runs
  // the march a second time in its counting variant (same rays, nothing drawn) into a float
  // target whose sums are read back: a stall, for measuring only; the picture is unchanged.
  // Needs a context that can add floats in a target (every desktop GL 3.3; GL ES with
  // EXT_color_buffer_float and EXT_float_blend); elsewhere nothing is counted (a warning says so).
  //   pass->SetCounting(true); ...draw frames...; const CreamPass::Counts& c = pass->counts();
  //   c.visibleShare(), c.Operations() / c.frames
  struct Counts {
    int64_t frames = 0;       // drawn frames that were counted
    int64_t invocations = 0;  // march fragments shaded
    int64_t visible = 0;      // of them, the rays that found the foam (the rest are discarded)
    int64_t steps = 0;        // march steps
    int64_t ballTests = 0;    // ray-ball tests of the tile lists and ball distance evaluations
    double visibleShare() const {
      return invocations > 0 ? static_cast<double>(visible) / static_cast<double>(invocations)
                             : 0.0;
    }
    // Shader operations, from the march's source: about 14 per ball test, 6 per step, 60 to set
    // up a ray and 120 to shade a hit.
    double Operations() const {
      return 14.0 * static_cast<double>(ballTests) + 6.0 * static_cast<double>(steps) +
             60.0 * static_cast<double>(invocations) + 120.0 * static_cast<double>(visible);
    }
  };
  void SetCounting(bool on) { counting_ = on; }
  bool counting() const { return counting_; }
  const Counts& counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }

  // Screen tiles of the half-size march, in its pixels.
  static constexpr int kTileSize = 8;

  // A run of squares in the frame's vertex buffer: points, then the triangles of those that
  // would not fit whole as points.
  struct Squares {
    int first = 0, points = 0, triangles = 0;
  };

 private:
  // One renderer's field: its tiles and the textures they are uploaded to (GL names), and this
  // frame's values.
  struct Field {
    CreamTiles tiles;
    unsigned balls = 0, header = 0, list = 0;
    int headerW = 0, headerH = 0, listRows = 0;
    int lastFrame = 0;
    float k = 0.06f, distance = 0.f;
    eng::Vec4 color{1.f};
    Squares squares;  // its proxies in the frame's vertex buffer
  };
  // A march program's uniform locations, looked up once per program.
  struct Locations {
    unsigned program = 0;
    int boxMin = -1, boxMax = -1, color = -1, k = -1, naive = -1, numBalls = -1, tilesX = -1,
        tileSize = -1, nearClip = -1, balls = -1, header = -1, list = -1, invViewProj = -1,
        viewport = -1, viewProj = -1, camPos = -1, pointSize = -1;
  };
  Field* Prepare(const eng::RenderPassContext& context, const eng::RenderPassItem& item, int w,
                 int h);
  void Render(const eng::RenderPassContext& context);
  void MarchField(const eng::RenderPassContext& context, const Locations& loc, const Field& f);
  static Locations Locate(unsigned program);
  // Whether points of this side can be drawn (the context's largest point size, asked once).
  bool PointsUp(float side);
  void DrawSquares(const Squares& q, float side, int pointSizeLocation) const;
  static void FreeField(Field& f);

  eng::ShaderKind kind_;
  March march_ = March::Tiled;
  std::unordered_map<eng::InstanceId, Field> fields_;
  std::vector<Field*> drawn_;  // this frame's, far to near
  std::vector<float> vertices_;
  std::vector<uint8_t> covered_;         // blocks any field's proxies cover
  std::vector<eng::Vec4> coveredRects_;  // their corners, for the upsample
  float pointMax_ = -1.f;
  bool pointSprites_ = true;
  CreamTarget target_;
  Locations loc_, countLoc_;
  unsigned composite_ = 0, countProgram_ = 0, vao_ = 0, vbo_ = 0;
  size_t vboBytes_ = 0;
  struct {
    int toHalf = -1, halfMax = -1, haveDepth = -1, proj = -1, cream = -1, creamZ = -1, depth = -1,
        pointSize = -1;
  } compositeLoc_;
  bool counting_ = false;
  Counts counts_;
  int frame_ = 0;
};

// This engine's cream pass, added to its render system on the first call; null, with the reason
// logged, when another pass claims the cream kind. Scene setup calls it (RegisterScenes); tests
// that draw cream by hand call it too.
CreamPass* UseCreamPass(eng::Engine& engine);

}  // namespace game
