/*
 * Turns the ball arrays of cream renderers into float textures and draws a box around each field
 * for the shader to march in. For each item, Draw has DrawField read the balls, build the tile
 * lists on the CPU, upload them and rasterise the box; it then frees fields that have gone undrawn
 * for too long. Textures are kept per renderer between frames, while the uniform locations are
 * shared by all fields. ReleaseGL has to run while the GL context still exists, because the
 * destructor frees no textures.
 */
#include "game/presentation/cream_pass.h"

#include <algorithm>

#include "game/presentation/cream_shaders.h"
#include "platform/core/engine.h"
#include "platform/render/gl_api.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_system.h"

namespace game {

namespace {

// Counted in Draw calls: a field last drawn in call 10 survives calls 11 to 13 and is freed in
// call 14, where the difference of 4 exceeds 3.
constexpr int kStaleFrames = 3;  // fields not drawn this long give their textures back

// Allocates storage without contents, creating the name on first use and keeping it when the size
// changes. The filter must be set because GL's default minification filter expects mipmaps,
// without which the texture would be incomplete. The texture stays bound on return.
void FloatTexture(GLuint& id, GLint internal, GLenum format, int w, int h) {
  if (!id) glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

struct Ids {
  const int color = eng::Shader::PropertyToID("_Color");
  const int num = eng::Shader::PropertyToID("_NumParticles");
  const int pos = eng::Shader::PropertyToID("_ParticlesPos");
  const int size = eng::Shader::PropertyToID("_ParticlesSize");
  const int smooth = eng::Shader::PropertyToID("_Smoothness");
  const int sizeScale = eng::Shader::PropertyToID("_SizeScale");
};
// The ids are looked up on the first call, not during static initialisation.
const Ids& PropertyIds() {
  static const Ids ids;
  return ids;
}

}  // namespace

CreamPass::CreamPass() : kind_(CreamKind()), cube_(eng::Primitives::Box()) { fields_.reserve(16); }

CreamPass::~CreamPass() = default;  // GL objects went in ReleaseGL, with their context

void CreamPass::FreeField(Field& f) {
  // Names still 0 are ignored by glDeleteTextures, so a field that never got as far as its uploads
  // can be freed too.
  GLuint t[3] = {f.balls, f.header, f.list};
  glDeleteTextures(3, t);
}

void CreamPass::ReleaseGL() {
  for (auto& [id, f] : fields_) FreeField(f);
  fields_.clear();
  // A new context may hand out the same program number again, so the cached locations must not
  // survive the old one.
  loc_ = {};
}

void CreamPass::Draw(const eng::RenderPassContext& context,
                     std::span<const eng::RenderPassItem> items) {
  ++frame_;
  for (const eng::RenderPassItem& it : items) DrawField(context, it);
  for (auto it = fields_.begin(); it != fields_.end();) {
    if (frame_ - it->second.lastFrame > kStaleFrames) {
      FreeField(it->second);
      // erase returns the next entry, so the iterator advances just in the other branch.
      it = fields_.erase(it);
    } else {
      ++it;
    }
  }
}

void CreamPass::DrawField(const eng::RenderPassContext& context, const eng::RenderPassItem& item) {
  const Ids& id = PropertyIds();
  eng::Renderer* r = item.renderer;
  const eng::Material& m = *item.material;
  const eng::MaterialPropertyBlock* b = r->propertyBlock();
  // The block's values win; a material may carry its own (a field set up by hand).
  bool found = false;
  int count = b ? b->GetInt(id.num, &found) : 0;
  if (!found) count = m.GetInt(id.num);
  std::span<const eng::Vec4> pos = b ? b->GetVectorArray(id.pos) : std::span<const eng::Vec4>();
  std::span<const float> size = b ? b->GetFloatArray(id.size) : std::span<const float>();
  if (pos.empty())
    if (const eng::Property* p = m.properties().Find(id.pos, eng::PropertyType::VectorArray))
      pos = p->vectors;
  if (size.empty())
    if (const eng::Property* p = m.properties().Find(id.size, eng::PropertyType::FloatArray))
      size = p->floats;
  // Leaving before lastFrame is updated lets a field without balls age out and give its textures
  // back.
  if (count <= 0 || pos.empty() || size.empty()) return;
  // The lower bound keeps the blend distance positive even when the material sets 0.
  const float k = std::max(1e-4f, eng::ResolveFloat(m, b, id.smooth, 0.06f));
  const float radiusScale = eng::ResolveFloat(m, b, id.sizeScale, 0.5f);

  // Keyed by renderer, not by material, so renderers sharing one material keep separate tiles and
  // textures.
  Field& c = fields_[r->GetInstanceID()];
  c.lastFrame = frame_;
  // Offsets are from the renderer's object; a world-space particle effect reports world
  // positions already.
  eng::Vec3 origin = r->transform().position();
  if (r->kind() == eng::RendererKind::Particles)
    if (auto* ps = static_cast<eng::ParticleSystemRenderer*>(r)->particleSystem();
        ps && ps->simulationSpace == eng::SimulationSpace::World)
      origin = eng::Vec3(0.f);
  c.tiles.Build(origin, pos, size, count, k, context.viewProjection, context.width, context.height,
                radiusScale);
  // lastFrame is already set, so a field with nothing to draw in this view keeps its textures for
  // when it returns.
  if (c.tiles.empty) return;
  const CreamTiles& t = c.tiles;

  // Allocated once at full capacity; later frames overwrite just the texels in use.
  if (!c.balls) FloatTexture(c.balls, GL_RGBA32F, GL_RGBA, CreamTiles::kCapacity, 1);
  glBindTexture(GL_TEXTURE_2D, c.balls);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(t.balls.size()), 1, GL_RGBA,
                  GL_FLOAT, t.balls.data());
  if (c.headerW != t.tilesX || c.headerH != t.tilesY) {
    FloatTexture(c.header, GL_RG32F, GL_RG, t.tilesX, t.tilesY);
    c.headerW = t.tilesX;
    c.headerH = t.tilesY;
  }
  glBindTexture(GL_TEXTURE_2D, c.header);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.tilesX, t.tilesY, GL_RG, GL_FLOAT, t.header.data());
  const int n = static_cast<int>(t.list.size());
  // Rounds up to whole rows: with a row width W and n = 2W + 5 this gives 3, uploaded as 2 full
  // rows and a rest of 5. The minimum of 1 makes the texture exist even for an empty list.
  const int rows = std::max(1, (n + CreamTiles::kListWidth - 1) / CreamTiles::kListWidth);
  // The list texture grows but does not shrink, so a changing ball count does not reallocate it
  // every frame.
  if (rows > c.listRows) {
    FloatTexture(c.list, GL_RGBA32F, GL_RGBA, CreamTiles::kListWidth, rows);
    c.listRows = rows;
  }
  glBindTexture(GL_TEXTURE_2D, c.list);
  const int full = n / CreamTiles::kListWidth, rest = n % CreamTiles::kListWidth;
  if (full > 0)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, CreamTiles::kListWidth, full, GL_RGBA, GL_FLOAT,
                    t.listBalls.data());
  // An upload covers a rectangle, so the partly filled last row needs its own call; sending it at
  // full width would read past the n texels of listBalls.
  if (rest > 0)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA, GL_FLOAT,
                    t.listBalls.data() + static_cast<size_t>(full) * CreamTiles::kListWidth);

  const GLuint program = context.UseProgram(kind_);
  if (!program) return;
  // The initialiser below is positional and must follow the member order of Locations. A name the
  // program lacks gives -1, which the glUniform calls ignore.
  if (loc_.program != program) {
    auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    loc_ = {program,      at("uBoxMin"),   at("uBoxMax"), at("_Color"),    at("uK"),
            at("uNaive"), at("uNumBalls"), at("uTilesX"), at("uTileSize"), at("uNear"),
            at("uBalls"), at("uHeader"),   at("uList")};
  }
  eng::Vec3 lo = t.box.min(), hi = t.box.max();
  glUniform3fv(loc_.boxMin, 1, &lo[0]);
  glUniform3fv(loc_.boxMax, 1, &hi[0]);
  eng::Vec4 color = eng::ResolveVector(m, b, id.color, eng::Vec4(1.f));
  glUniform4fv(loc_.color, 1, &color[0]);
  glUniform1f(loc_.k, k);
  glUniform1i(loc_.naive, march_ == March::Naive ? 1 : 0);
  glUniform1i(loc_.numBalls, static_cast<GLint>(t.balls.size()));
  glUniform1i(loc_.tilesX, t.tilesX);
  glUniform1i(loc_.tileSize, CreamTiles::kTileSize);
  glUniform1f(loc_.nearClip, context.nearClip);
  // Samplers are given unit numbers, not texture names, so each number must match the unit its
  // texture is bound to. Ending on unit 0 keeps the next field's upload binds off units 1 and 2.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, c.balls);
  glUniform1i(loc_.balls, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, c.header);
  glUniform1i(loc_.header, 1);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, c.list);
  glUniform1i(loc_.list, 2);
  glActiveTexture(GL_TEXTURE0);

  // The box's far faces: they cover its whole picture even with the eye inside it. Blended:
  // the foam's thin edges let a little of what lies under them show.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  context.DrawMesh(*cube_);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

// Looking for an existing pass first makes repeated calls return the same one. The render system
// owns the pass; the caller gets a plain pointer.
CreamPass* UseCreamPass(eng::Engine& engine) {
  auto& render = engine.System<eng::RenderSystem>();
  if (CreamPass* pass = render.FindPass<CreamPass>()) return pass;
  return static_cast<CreamPass*>(render.AddPass(std::make_unique<CreamPass>()));
}

}  // namespace game
