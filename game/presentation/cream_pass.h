// CreamPass: draws every renderer whose material is of the cream kind (CreamKind(),
// cream_shaders.h) as one merged, ray-marched surface of the balls it uploads, between the
// opaque and the blended surfaces, writing depth. The renderer's own mesh is not drawn.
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

#include <memory>
#include <span>
#include <unordered_map>

#include "game/presentation/cream_tiles.h"
#include "platform/core/object.h"
#include "platform/render/render_pass.h"

namespace eng {
class Engine;
class Mesh;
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

 private:
  // One renderer's field: its tiles and the textures they are uploaded to (GL names).
  struct Field {
    CreamTiles tiles;
    unsigned balls = 0, header = 0, list = 0;
    int headerW = 0, headerH = 0, listRows = 0;
    int lastFrame = 0;
  };
  // The program's uniform locations, looked up once per program.
  struct Locations {
    unsigned program = 0;
    int boxMin = -1, boxMax = -1, color = -1, k = -1, naive = -1, numBalls = -1, tilesX = -1,
        tileSize = -1, nearClip = -1, balls = -1, header = -1, list = -1;
  };
  void DrawField(const eng::RenderPassContext& context, const eng::RenderPassItem& item);
  static void FreeField(Field& f);

  eng::ShaderKind kind_;
  March march_ = March::Tiled;
  std::unordered_map<eng::InstanceId, Field> fields_;
  Locations loc_;
  std::shared_ptr<eng::Mesh> cube_;  // the unit box whose far faces are rasterised
  int frame_ = 0;
};

// This engine's cream pass, added to its render system on the first call; null, with the reason
// logged, when another pass claims the cream kind. Scene setup calls it (RegisterScenes); tests
// that draw cream by hand call it too.
CreamPass* UseCreamPass(eng::Engine& engine);

}  // namespace game
