// The cream pass drawn for real under X (a private Xvfb when there is no display): balls merge
// into one surface, counts and removals show at once, the tiled and the naive march agree, and a
// particle renderer with the cream material draws metaballs.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/presentation/cream_pass.h"
#include "game/presentation/cream_shaders.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "tests/render/gl_frame_test.h"

namespace game {
namespace {

using namespace eng;

const Color kBackground(0.1f, 0.15f, 0.35f, 1.f);
using eng::testing::Image;

bool IsBackground(glm::ivec3 c) { return eng::testing::IsNear(c, kBackground); }
bool IsCream(glm::ivec3 c) {
  int lo = std::min({c.x, c.y, c.z}), hi = std::max({c.x, c.y, c.z});
  return lo > 120 && hi - lo < 60;
}

class CreamPassTest : public eng::testing::GlFrameTest {
 protected:
  const char* CapturePrefix() const override { return "cream_pass"; }
  void Attach() override {
    pass = UseCreamPass(*engine);
    ASSERT_NE(pass, nullptr);
  }

  void BuildScene() override {
    Scene& s = *engine->activeScene();
    Scene::BuildScope scope(s);
    BuildStage(s, kBackground);

    // The cream field: three balls in a row with small gaps that the blend closes, one far
    // away, and a stale entry past the count.
    GameObject* field = s.CreateObject("cream");
    field->transform().SetPosition(Vec3(0, 0, 0));
    field->AddComponent<MeshFilter>(Primitives::Box());
    creamMat = Material::Create(CreamKind(), "cream");
    creamMat->SetFloat("_Smoothness", 0.2f);
    cream = field->AddComponent<MeshRenderer>(creamMat);
    pos.assign(256, Vec4(0.f));
    size.assign(256, 0.f);
    const Vec3 balls[5] = {
        {-0.46f, 0, 0}, {0, 0, 0}, {0.46f, 0, 0}, {0.8f, 0, -1.2f}, {-0.8f, 0, -1.2f}};
    for (int i = 0; i < 5; ++i) {
      pos[i] = Vec4(balls[i], 0.f);
      size[i] = 0.4f;  // radius 0.2: gaps of 0.06 between the first three
      centers[i] = balls[i];
    }
    Upload(4);
  }

  void Upload(int count) {
    static const int kNum = Shader::PropertyToID("_NumParticles");
    static const int kPos = Shader::PropertyToID("_ParticlesPos");
    static const int kSize = Shader::PropertyToID("_ParticlesSize");
    MaterialPropertyBlock block;
    block.SetVectorArray(kPos, pos);
    block.SetFloatArray(kSize, size);
    block.SetInt(kNum, count);
    cream->SetPropertyBlock(block);
  }

  CreamPass* pass = nullptr;
  MeshRenderer* cream = nullptr;
  std::shared_ptr<Material> creamMat;
  std::vector<Vec4> pos;
  std::vector<float> size;
  Vec3 centers[5];
};

TEST_P(CreamPassTest, CreamBallsMergeFarBallStandsAloneStaleEntriesAreNotDrawn) {
  Image img = Capture("cream");
  ASSERT_EQ(img.w, 540);
  ASSERT_EQ(img.h, 960);
  ASSERT_EQ(Screen::width(), 540);

  // Every pixel on the line through the three neighbours is cream: one merged surface.
  Vec3 a = camera->WorldToScreenPoint(centers[0]);
  Vec3 c = camera->WorldToScreenPoint(centers[2]);
  for (int i = 0; i <= 100; ++i) {
    Vec3 p = a + (c - a) * (static_cast<float>(i) / 100.f);
    EXPECT_TRUE(IsCream(img.At(p))) << "gap at " << p.x << "," << p.y;
  }
  // The far ball is its own blob: cream at its centre, background between it and the group.
  EXPECT_TRUE(IsCream(img.At(camera->WorldToScreenPoint(centers[3]))));
  EXPECT_FALSE(IsCream(img.At(camera->WorldToScreenPoint((centers[2] + centers[3]) * 0.5f))));
  // Entry 4 lies beyond "_NumParticles": nothing there.
  EXPECT_FALSE(IsCream(img.At(camera->WorldToScreenPoint(centers[4]))));
  // The lit slab shows its red, shaded (not flat) and not cream.
  glm::ivec3 slab = img.At(camera->WorldToScreenPoint(Vec3(-1.5f, -0.65f, 2.f)));
  EXPECT_GT(slab.x, slab.y + 50);
  EXPECT_FALSE(IsBackground(slab));
  // Corners are background.
  EXPECT_TRUE(IsBackground(img.At(2, 957)));
}

TEST_P(CreamPassTest, CountChangesAndRemovedBlocksShowAtOnce) {
  Upload(5);  // now the stale entry counts
  Image five = Capture("five");
  EXPECT_TRUE(IsCream(five.At(camera->WorldToScreenPoint(centers[4]))));
  size[1] = 0.f;  // the middle ball vanished: the row splits
  Upload(5);
  Image split = Capture("split");
  EXPECT_FALSE(IsCream(split.At(camera->WorldToScreenPoint(centers[1]))));
  EXPECT_TRUE(IsCream(split.At(camera->WorldToScreenPoint(centers[0]))));
  cream->RemovePropertyBlock();  // the material has no balls of its own
  Image none = Capture("none");
  EXPECT_FALSE(IsCream(none.At(camera->WorldToScreenPoint(centers[0]))));
}

TEST_P(CreamPassTest, TiledAndNaiveMarchesDrawTheSamePicture) {
  // A denser random field so that many tiles hold many balls.
  eng::Random r(7);
  for (int i = 0; i < 200; ++i) {
    pos[i] = Vec4(r.Range(-1.2f, 1.2f), r.Range(-0.1f, 0.3f), r.Range(-0.8f, 0.8f), 0);
    size[i] = r.Range(0.1f, 0.35f);
  }
  Upload(200);
  Image tiled = Capture("tiled");
  pass->SetMarch(CreamPass::March::Naive);
  Image naive = Capture("naive");
  ASSERT_EQ(tiled.rgb.size(), naive.rgb.size());
  size_t differ = 0, cream = 0;
  for (size_t i = 0; i < tiled.rgb.size(); i += 3) {
    glm::ivec3 t(tiled.rgb[i], tiled.rgb[i + 1], tiled.rgb[i + 2]);
    glm::ivec3 n(naive.rgb[i], naive.rgb[i + 1], naive.rgb[i + 2]);
    glm::ivec3 d = glm::abs(t - n);
    if (std::max({d.x, d.y, d.z}) > 24) ++differ;
    if (IsCream(t)) ++cream;
  }
  EXPECT_GT(cream, 10000u);
  // Only silhouette pixels may fall differently (the tiled march steps differently near edges).
  EXPECT_LT(differ, cream / 100) << differ << " of " << cream;
}

// The squares the march and the upsample shade come out the same drawn as points or as
// triangles (where a context's points are too small), to the pixel: none overlap, none is left
// out, at the target's edge neither.
TEST_P(CreamPassTest, SquaresDrawnAsPointsOrAsTrianglesGiveOnePicture) {
  eng::Random r(11);
  for (int i = 0; i < 120; ++i) {
    // Some past the view's sides, so that squares are cut at the target's edge.
    pos[i] = Vec4(r.Range(-2.6f, 2.6f), r.Range(-0.1f, 0.3f), r.Range(-0.8f, 0.8f), 0);
    size[i] = r.Range(0.1f, 0.35f);
  }
  Upload(120);
  Image points = Capture("points");
  pass->SetPointSprites(false);
  Image triangles = Capture("triangles");
  ASSERT_EQ(points.rgb.size(), triangles.rgb.size());
  size_t cream = 0;
  for (size_t i = 0; i < points.rgb.size(); i += 3)
    if (IsCream(glm::ivec3(points.rgb[i], points.rgb[i + 1], points.rgb[i + 2]))) ++cream;
  EXPECT_GT(cream, 5000u);
  EXPECT_TRUE(points.rgb == triangles.rgb);
}

// Sixty balls strung along one eye ray, the near ones last in the upload, with a red card
// between the near and the far ones: a ray that crosses more balls than it keeps must still find
// the near ones, in front of the card.
TEST_P(CreamPassTest, RaysCrossingManyBallsStillSeeTheNearest) {
  const Vec3 eye = camera->transform().position();
  const Vec3 dir = glm::normalize(Vec3(0) - eye);
  for (int i = 0; i < 60; ++i) {
    bool nearBall = i >= 48;
    float d = nearBall ? 2.2f + 0.03f * static_cast<float>(59 - i) : 3.5f + 0.03f * i;
    pos[i] = Vec4(eye + dir * d, 0);
    size[i] = nearBall ? 0.3f : 0.06f;
  }
  creamMat->SetFloat("_Smoothness", 0.02f);
  Upload(60);
  Scene& s = *engine->activeScene();
  GameObject* card = s.CreateObject("card");
  card->transform().SetPosition(eye + dir * 3.f);
  card->transform().SetRotation(LookRotation(dir));
  card->AddComponent<MeshFilter>(Primitives::Quad(Vec2(1.f, 1.f)));
  card->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Unlit, "card", Color(1, 0, 0, 1)));
  Vec3 centre = camera->WorldToScreenPoint(eye + dir * 3.f);
  for (auto mode : {CreamPass::March::Tiled, CreamPass::March::Naive}) {
    pass->SetMarch(mode);
    Image img = Capture("string");
    EXPECT_TRUE(IsCream(img.At(centre))) << "mode " << static_cast<int>(mode);
  }
}

// A particle effect whose renderer carries the cream material draws the uploaded particles as
// blobs; a world-space effect's positions are world positions, a local one's follow its object.
TEST_P(CreamPassTest, ParticleRendererWithCreamMaterialDrawsMetaballs) {
  cream->gameObject().SetActive(false);
  Scene& s = *engine->activeScene();
  struct Case {
    SimulationSpace space;
    Vec3 drawnAt, notAt;
  };
  const Vec3 world(-0.6f, 0.6f, 0), local(0.4f, 0.6f, 0);
  for (const Case& c :
       {Case{SimulationSpace::World, world, local}, Case{SimulationSpace::Local, local, world}}) {
    GameObject* fx = s.CreateObject("blobs");
    fx->transform().SetPosition(Vec3(1.f, 0, 0));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->simulationSpace = c.space;
    auto* r = fx->GetComponent<ParticleSystemRenderer>();
    r->SetSharedMaterial(creamMat);
    std::vector<Vec4> p(256, Vec4(0.f));
    std::vector<float> sz(256, 0.f);
    p[0] = Vec4(-0.6f, 0.6f, 0, 0);
    sz[0] = 0.4f;
    MaterialPropertyBlock block;
    block.SetVectorArray(Shader::PropertyToID("_ParticlesPos"), p);
    block.SetFloatArray(Shader::PropertyToID("_ParticlesSize"), sz);
    block.SetInt(Shader::PropertyToID("_NumParticles"), 1);
    r->SetPropertyBlock(block);
    Image img = Capture("blobs");
    EXPECT_TRUE(IsCream(img.At(camera->WorldToScreenPoint(c.drawnAt))));
    EXPECT_FALSE(IsCream(img.At(camera->WorldToScreenPoint(c.notAt))));
    s.Destroy(fx);
    engine->Frame(1.f / 60.f);
  }
}

// A field's textures are kept while it is drawn, given back a few frames after it stops being
// drawn, and all of them when the context goes; the pass draws again in the next context.
TEST_P(CreamPassTest, FieldDataIsFreedWhenUnusedAndTheDrawingSurvivesANewContext) {
  Capture("kept");
  EXPECT_EQ(pass->fieldsKept(), 1);
  cream->gameObject().SetActive(false);
  for (int i = 0; i < 5; ++i) engine->Frame(1.f / 60.f);
  EXPECT_EQ(pass->fieldsKept(), 0);
  cream->gameObject().SetActive(true);
  Capture("back");
  EXPECT_EQ(pass->fieldsKept(), 1);
  auto& rs = engine->System<RenderSystem>();
  rs.SetContextReady(false);
  EXPECT_EQ(pass->fieldsKept(), 0);
  rs.SetContextReady(true);
  EXPECT_EQ(UseCreamPass(*engine), pass);  // one pass per engine
  Image again = Capture("again");
  EXPECT_TRUE(IsCream(again.At(camera->WorldToScreenPoint(centers[1]))));
}

// The foam is marched at half size, but a card in front of it cuts it as sharply as the scene
// draws the card: the pixel just inside the card's edge is the card's own red, the one just
// outside is foam (a plain stretch of the half-size foam would smear both).
TEST_P(CreamPassTest, AnEdgeInFrontOfTheFoamStaysAsSharpAsTheScene) {
  const Vec3 eye = camera->transform().position();
  const Vec3 toMiddle = glm::normalize(centers[1] - eye);
  const Vec3 cardAt = eye + toMiddle * 2.5f + Vec3(-0.5f, 0, 0);
  Scene& s = *engine->activeScene();
  GameObject* card = s.CreateObject("card");
  card->transform().SetPosition(cardAt);
  card->transform().SetRotation(LookRotation(toMiddle));
  card->AddComponent<MeshFilter>(Primitives::Quad(Vec2(1.f, 1.f)));
  card->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Unlit, "card", Color(1, 0, 0, 1)));
  Image img = Capture("edge");
  // The card's right edge crosses the foam; find it on the row through the middle ball.
  const int row = static_cast<int>(camera->WorldToScreenPoint(centers[1]).y);
  const int from = static_cast<int>(camera->WorldToScreenPoint(centers[0]).x);
  int edge = -1;
  for (int x = from; x < img.w - 1 && edge < 0; ++x)
    if (img.At(x, row) == glm::ivec3(255, 0, 0) && img.At(x + 1, row) != glm::ivec3(255, 0, 0))
      edge = x;
  ASSERT_GE(edge, 0) << "no card edge on row " << row;
  int sharp = 0, rows = 0;
  for (int y = row - 20; y <= row + 20; ++y) {
    // The edge leans a little in perspective: found again on each row.
    int e = -1;
    for (int x = edge - 6; x <= edge + 6; ++x)
      if (img.At(x, y) == glm::ivec3(255, 0, 0) && img.At(x + 1, y) != glm::ivec3(255, 0, 0)) e = x;
    if (e < 0) continue;
    ++rows;
    if (IsCream(img.At(e + 1, y)) && IsCream(img.At(e + 2, y))) ++sharp;
  }
  EXPECT_GT(rows, 30);
  EXPECT_EQ(sharp, rows);
}

// The debug counts: a counted frame adds what its march did (some rays find the foam, some not),
// and counting leaves the picture as it was.
TEST_P(CreamPassTest, CountingAddsTheMarchsWorkAndLeavesThePictureAlone) {
  Image plain = Capture("uncounted");
  pass->SetCounting(true);
  Image counted = Capture("counted");
  const CreamPass::Counts c = pass->counts();
  if (GetParam() && c.frames == 0) GTEST_SKIP() << "this GL ES context cannot add floats";
  EXPECT_EQ(c.frames, 1);
  EXPECT_GT(c.visible, 1000);
  EXPECT_GT(c.invocations, c.visible);
  EXPECT_GT(c.steps, c.invocations);
  EXPECT_GT(c.ballTests, c.steps);
  EXPECT_GT(c.visibleShare(), 0.15);  // a wide blend distance: reaches well past the foam
  EXPECT_GT(c.Operations(), 0.0);
  EXPECT_EQ(plain.rgb, counted.rgb);
  // Off again: no more frames counted; the sums stay until reset.
  pass->SetCounting(false);
  Capture("after");
  EXPECT_EQ(pass->counts().frames, 1);
  pass->ResetCounts();
  EXPECT_EQ(pass->counts().invocations, 0);
}

// Under a smaller pixel budget the scene (foam and all) is drawn smaller and scaled up: the
// picture still has the window's size, with the foam and the slab where they were.
TEST_P(CreamPassTest, ASmallerBudgetDrawsTheSameSceneScaledUp) {
  auto& rs = engine->System<RenderSystem>();
  rs.SetScenePixelBudget(540 * 960 / 4);
  Image img = Capture("budget");
  EXPECT_EQ(rs.sceneSize().width, 270);
  EXPECT_EQ(rs.sceneSize().height, 480);
  ASSERT_EQ(img.w, 540);
  ASSERT_EQ(img.h, 960);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(IsCream(img.At(camera->WorldToScreenPoint(centers[i])))) << "ball " << i;
  EXPECT_FALSE(IsCream(img.At(camera->WorldToScreenPoint(centers[4]))));
  glm::ivec3 slab = img.At(camera->WorldToScreenPoint(Vec3(-1.5f, -0.65f, 2.f)));
  EXPECT_GT(slab.x, slab.y + 50);
  EXPECT_TRUE(IsBackground(img.At(2, 957)));
}

INSTANTIATE_TEST_SUITE_P(Contexts, CreamPassTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES3" : "GL33"; });

}  // namespace
}  // namespace game
