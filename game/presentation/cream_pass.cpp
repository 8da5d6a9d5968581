#include "game/presentation/cream_pass.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/cream_shaders.h"
#include "platform/core/engine.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"

namespace game {

namespace {

constexpr int kStaleFrames = 3;  // fields not drawn this long give their textures back
// Named here: the GL ES headers lack the desktop ones, and the desktop core headers the ES one.
constexpr GLenum kProgramPointSize = 0x8642;       // GL_PROGRAM_POINT_SIZE (desktop)
constexpr GLenum kPointSizeRange = 0x0B12;         // GL_POINT_SIZE_RANGE (desktop)
constexpr GLenum kAliasedPointSizeRange = 0x846D;  // GL_ALIASED_POINT_SIZE_RANGE (GL ES)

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

CreamPass::CreamPass() : kind_(CreamKind()) {
  fields_.reserve(16);
  drawn_.reserve(16);
  vertices_.reserve(64 * 1024);
  covered_.reserve(128 * 256);
  coveredRects_.reserve(16 * 1024);
}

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
  drawn_.clear();
  target_.Release();
  if (composite_) glDeleteProgram(composite_);
  if (countProgram_) glDeleteProgram(countProgram_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  composite_ = countProgram_ = vao_ = vbo_ = 0;
  vboBytes_ = 0;
  loc_ = countLoc_ = {};
  pointMax_ = -1.f;
}

CreamPass::Locations CreamPass::Locate(unsigned program) {
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  Locations l;
  l.program = program;
  l.boxMin = at("uBoxMin");
  l.boxMax = at("uBoxMax");
  l.color = at("_Color");
  l.k = at("uK");
  l.naive = at("uNaive");
  l.numBalls = at("uNumBalls");
  l.tilesX = at("uTilesX");
  l.tileSize = at("uTileSize");
  l.nearClip = at("uNear");
  l.balls = at("uBalls");
  l.header = at("uHeader");
  l.list = at("uList");
  l.invViewProj = at("uInvViewProj");
  l.viewport = at("uViewport");
  l.viewProj = at("uViewProj");
  l.camPos = at("uCamPos");
  l.pointSize = at("uPointSize");
  return l;
}

void CreamPass::Draw(const eng::RenderPassContext& context,
                     std::span<const eng::RenderPassItem> items) {
  ++frame_;
  drawn_.clear();
  const int hw = (context.width + 1) / 2, hh = (context.height + 1) / 2;
  for (const eng::RenderPassItem& it : items)
    if (Field* f = Prepare(context, it, hw, hh)) drawn_.push_back(f);
  if (!drawn_.empty()) Render(context);
  for (auto it = fields_.begin(); it != fields_.end();) {
    if (frame_ - it->second.lastFrame > kStaleFrames) {
      FreeField(it->second);
      it = fields_.erase(it);
    } else {
      ++it;
    }
  }
}

CreamPass::Field* CreamPass::Prepare(const eng::RenderPassContext& context,
                                     const eng::RenderPassItem& item, int w, int h) {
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
  if (count <= 0 || pos.empty() || size.empty()) return nullptr;
  const float k = std::max(1e-4f, eng::ResolveFloat(m, b, id.smooth, 0.06f));
  const float radiusScale = eng::ResolveFloat(m, b, id.sizeScale, 0.5f);

  Field& c = fields_[r->GetInstanceID()];
  c.lastFrame = frame_;
  // Offsets are from the renderer's object; a world-space particle effect reports world
  // positions already.
  eng::Vec3 origin = r->transform().position();
  if (r->kind() == eng::RendererKind::Particles)
    if (auto* ps = static_cast<eng::ParticleSystemRenderer*>(r)->particleSystem();
        ps && ps->simulationSpace == eng::SimulationSpace::World)
      origin = eng::Vec3(0.f);
  c.tiles.Build(origin, pos, size, count, k, context.viewProjection, w, h, radiusScale, kTileSize);
  if (c.tiles.empty || c.tiles.proxies.empty()) return nullptr;
  const CreamTiles& t = c.tiles;
  c.k = k;
  c.color = eng::ResolveVector(m, b, id.color, eng::Vec4(1.f));
  c.distance = glm::length(t.box.center - context.cameraPosition);

  if (!c.balls)
    eng::gl::AllocateTargetTexture(c.balls, GL_RGBA32F, GL_RGBA, GL_FLOAT, CreamTiles::kCapacity,
                                   1);
  glBindTexture(GL_TEXTURE_2D, c.balls);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(t.balls.size()), 1, GL_RGBA,
                  GL_FLOAT, t.balls.data());
  if (c.headerW != t.tilesX || c.headerH != t.tilesY) {
    eng::gl::AllocateTargetTexture(c.header, GL_RG32F, GL_RG, GL_FLOAT, t.tilesX, t.tilesY);
    c.headerW = t.tilesX;
    c.headerH = t.tilesY;
  }
  glBindTexture(GL_TEXTURE_2D, c.header);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.tilesX, t.tilesY, GL_RG, GL_FLOAT, t.header.data());
  const int n = static_cast<int>(t.list.size());
  const int rows = std::max(1, (n + CreamTiles::kListWidth - 1) / CreamTiles::kListWidth);
  if (rows > c.listRows) {
    // Grown by powers of two: a driver may build its shader anew for a texture whose size is
    // not one (in a frame, and allocating), and a longer list soon needs more rows anyway.
    int grown = 1;
    while (grown < rows) grown *= 2;
    eng::gl::AllocateTargetTexture(c.list, GL_RGBA32F, GL_RGBA, GL_FLOAT, CreamTiles::kListWidth,
                                   grown);
    c.listRows = grown;
  }
  glBindTexture(GL_TEXTURE_2D, c.list);
  const int full = n / CreamTiles::kListWidth, rest = n % CreamTiles::kListWidth;
  if (full > 0)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, CreamTiles::kListWidth, full, GL_RGBA, GL_FLOAT,
                    t.listBalls.data());
  if (rest > 0)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA, GL_FLOAT,
                    t.listBalls.data() + static_cast<size_t>(full) * CreamTiles::kListWidth);
  return &c;
}

namespace {
// Two triangles over [x0, x1) x [y0, y1) of a w x h target, in clip space.
void Quad(std::vector<float>& v, float x0, float y0, float x1, float y1, float w, float h) {
  const float a = x0 / w * 2.f - 1.f, b = y0 / h * 2.f - 1.f, c = x1 / w * 2.f - 1.f,
              d = y1 / h * 2.f - 1.f;
  v.insert(v.end(), {a, b, c, b, c, d, a, b, c, d, a, d});
}
// Squares of side `side` whose lower-left corners are the rectangles' x, y times `scale`, in
// pixels of a w x h target: drawn as points where whole and, at the target's edge, as triangles
// (a quad's diagonal makes a rasterizer that shades in blocks shade the blocks along it twice, a
// point does not). Appends the points, then the triangles; returns where they lie.
CreamPass::Squares AddSquares(std::vector<float>& v, std::span<const eng::Vec4> rects, float scale,
                              float side, float w, float h, bool points) {
  CreamPass::Squares out;
  out.first = static_cast<int>(v.size() / 2);
  for (const eng::Vec4& r : rects) {
    const float x = r.x * scale, y = r.y * scale;
    if (!points || x + side > w || y + side > h) continue;
    v.insert(v.end(), {(x + side * 0.5f) / w * 2.f - 1.f, (y + side * 0.5f) / h * 2.f - 1.f});
  }
  out.points = static_cast<int>(v.size() / 2) - out.first;
  for (const eng::Vec4& r : rects) {
    const float x = r.x * scale, y = r.y * scale;
    if (points && x + side <= w && y + side <= h) continue;
    Quad(v, x, y, std::min(w, x + side), std::min(h, y + side), w, h);
  }
  out.triangles = static_cast<int>(v.size() / 2) - out.first - out.points;
  return out;
}
}  // namespace

bool CreamPass::PointsUp(float side) {
  if (pointMax_ < 0.f) {
    GLfloat range[2] = {1.f, 1.f};
    glGetFloatv(eng::gl::IsEs() ? kAliasedPointSizeRange : kPointSizeRange, range);
    pointMax_ = range[1];
  }
  return pointMax_ >= side;
}

void CreamPass::DrawSquares(const Squares& q, float side, int pointSizeLocation) const {
  if (q.points > 0) {
    // Desktop GL takes the shader's point size only when asked to; GL ES always does.
    if (!eng::gl::IsEs()) glEnable(kProgramPointSize);
    glUniform1f(pointSizeLocation, side);
    glDrawArrays(GL_POINTS, q.first, q.points);
    if (!eng::gl::IsEs()) glDisable(kProgramPointSize);
  }
  if (q.triangles > 0) glDrawArrays(GL_TRIANGLES, q.first + q.points, q.triangles);
}

void CreamPass::MarchField(const eng::RenderPassContext& context, const Locations& l,
                           const Field& f) {
  const CreamTiles& t = f.tiles;
  eng::Vec3 lo = t.box.min(), hi = t.box.max();
  glUniform3fv(l.boxMin, 1, &lo[0]);
  glUniform3fv(l.boxMax, 1, &hi[0]);
  glUniform4fv(l.color, 1, &f.color[0]);
  glUniform1f(l.k, f.k);
  glUniform1i(l.naive, march_ == March::Naive ? 1 : 0);
  glUniform1i(l.numBalls, static_cast<GLint>(t.balls.size()));
  glUniform1i(l.tilesX, t.tilesX);
  glUniform1i(l.tileSize, t.tileSize);
  glUniform1f(l.nearClip, context.nearClip);
  const eng::Mat4 inv = glm::inverse(context.viewProjection);
  glUniformMatrix4fv(l.invViewProj, 1, GL_FALSE, &inv[0][0]);
  glUniformMatrix4fv(l.viewProj, 1, GL_FALSE, &context.viewProjection[0][0]);
  glUniform3fv(l.camPos, 1, &context.cameraPosition[0]);
  glUniform2f(l.viewport, static_cast<float>(target_.halfWidth()),
              static_cast<float>(target_.halfHeight()));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, f.balls);
  glUniform1i(l.balls, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, f.header);
  glUniform1i(l.header, 1);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, f.list);
  glUniform1i(l.list, 2);
  DrawSquares(f.squares, static_cast<float>(2 * t.blockSize), l.pointSize);
}

void CreamPass::Render(const eng::RenderPassContext& context) {
  if (!target_.Prepare(context.width, context.height)) return;
  const int hw = target_.halfWidth(), hh = target_.halfHeight();
  const float fw = static_cast<float>(hw), fh = static_cast<float>(hh);
  // Far to near: where two fields cross on screen, the near one's foam is marched last.
  std::sort(drawn_.begin(), drawn_.end(),
            [](const Field* a, const Field* b) { return a->distance > b->distance; });
  // The proxies of every field, then the blocks any of them covers (drawn once by the upsample,
  // at the scene's size).
  vertices_.clear();
  const CreamTiles& grid = drawn_.front()->tiles;
  covered_.assign(grid.blocks.size(), 0);
  int x0 = hw, y0 = hh, x1 = 0, y1 = 0;
  const int bs = grid.blockSize;
  const bool points = pointSprites_ && PointsUp(static_cast<float>(2 * bs));
  for (Field* f : drawn_) {
    f->squares =
        AddSquares(vertices_, f->tiles.proxies, 1.f, static_cast<float>(2 * bs), fw, fh, points);
    for (const eng::Vec4& r : f->tiles.proxies) {
      x0 = std::min(x0, static_cast<int>(r.x));
      y0 = std::min(y0, static_cast<int>(r.y));
      x1 = std::max(x1, static_cast<int>(std::ceil(r.z)));
      y1 = std::max(y1, static_cast<int>(std::ceil(r.w)));
    }
    // Every field is built on the same target, so on the same grid of blocks.
    for (size_t b = 0; b < covered_.size() && b < f->tiles.blocks.size(); ++b)
      covered_[b] |= f->tiles.blocks[b];
  }
  coveredRects_.clear();
  for (int by = 0; by < grid.blocksY; ++by)
    for (int bx = 0; bx < grid.blocksX; ++bx)
      if (covered_[static_cast<size_t>(by * grid.blocksX + bx)])
        coveredRects_.emplace_back(static_cast<float>(bx * bs), static_cast<float>(by * bs), 0.f,
                                   0.f);
  // A block of the half size is twice its side in the scene.
  const Squares composite =
      AddSquares(vertices_, coveredRects_, 2.f, static_cast<float>(2 * bs),
                 static_cast<float>(context.width), static_cast<float>(context.height), points);
  // One texel more all round, for the depth copy and the counts.
  x0 = std::max(0, x0 - 1);
  y0 = std::max(0, y0 - 1);
  x1 = std::min(hw, x1 + 1);
  y1 = std::min(hh, y1 + 1);

  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = vertices_.size() * sizeof(float);
  if (bytes > vboBytes_) {
    vboBytes_ = std::max(bytes * 2, size_t{64 * 1024});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

  const bool haveDepth = context.framebuffer != 0 && context.depthTexture != 0;
  if (haveDepth)
    target_.CopyDepth(context.framebuffer, x0 * 2, y0 * 2, std::min(context.width, x1 * 2),
                      std::min(context.height, y1 * 2));

  // The march, at half size.
  target_.BindHalf();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  const GLuint program = context.UseProgram(kind_);
  if (program) {
    if (loc_.program != program) loc_ = Locate(program);
    glBindVertexArray(vao_);
    for (const Field* f : drawn_) MarchField(context, loc_, *f);
  }
  if (counting_ && program && target_.PrepareCounter()) {
    if (!countProgram_)
      countProgram_ = eng::gl::BuildProgram(cream_glsl::kVertex, CreamFragmentSource(true).c_str(),
                                            "CreamCount");
    if (countProgram_) {
      if (countLoc_.program != countProgram_) countLoc_ = Locate(countProgram_);
      target_.BindCounter(x0, y0, x1, y1);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE);
      glUseProgram(countProgram_);
      glBindVertexArray(vao_);
      for (const Field* f : drawn_) MarchField(context, countLoc_, *f);
      glDisable(GL_BLEND);
      double sums[4] = {0, 0, 0, 0};
      target_.ReadCounter(x0, y0, x1, y1, sums);
      counts_.frames += 1;
      counts_.invocations += static_cast<int64_t>(sums[0]);
      counts_.visible += static_cast<int64_t>(sums[1]);
      counts_.steps += static_cast<int64_t>(sums[2]);
      counts_.ballTests += static_cast<int64_t>(sums[3]);
    }
  }

  // The upsample onto the scene, over the covered tiles.
  if (!composite_) {
    composite_ = eng::gl::BuildProgram(cream_glsl::kVertex, cream_glsl::kCompositeFragment,
                                       "CreamComposite");
    auto at = [this](const char* name) { return glGetUniformLocation(composite_, name); };
    compositeLoc_ = {at("uToHalf"), at("uHalfMax"), at("uHaveDepth"), at("uProj"),
                     at("uCream"),  at("uCreamZ"),  at("uDepth"),     at("uPointSize")};
  }
  glBindFramebuffer(GL_FRAMEBUFFER, context.framebuffer);
  glViewport(0, 0, context.width, context.height);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // With the scene's depth read in the shader, each pixel decides for itself; without it the
  // foam's depth is tested as usual.
  glDepthFunc(haveDepth ? GL_ALWAYS : GL_LEQUAL);
  if (composite_) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(composite_);
    glUniform2f(compositeLoc_.toHalf, fw / static_cast<float>(context.width),
                fh / static_cast<float>(context.height));
    glUniform2i(compositeLoc_.halfMax, hw - 1, hh - 1);
    glUniform1i(compositeLoc_.haveDepth, haveDepth ? 1 : 0);
    const bool perspective = context.projection[2][3] != 0.f;
    glUniform2f(compositeLoc_.proj, context.projection[2][2],
                perspective ? context.projection[3][2] : 0.f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target_.color());
    glUniform1i(compositeLoc_.cream, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, target_.hitDepth());
    glUniform1i(compositeLoc_.creamZ, 1);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, haveDepth ? target_.sceneDepth() : 0);
    glUniform1i(compositeLoc_.depth, 2);
    glBindVertexArray(vao_);
    DrawSquares(composite, static_cast<float>(2 * bs), compositeLoc_.pointSize);
    glDisable(GL_BLEND);
  }
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

// Looking for an existing pass first makes repeated calls return the same one. The render system
// owns the pass; the caller gets a plain pointer.
CreamPass* UseCreamPass(eng::Engine& engine) {
  auto& render = engine.System<eng::RenderSystem>();
  if (CreamPass* pass = render.FindPass<CreamPass>()) return pass;
  return static_cast<CreamPass*>(render.AddPass(std::make_unique<CreamPass>()));
}

}  // namespace game
