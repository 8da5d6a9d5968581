// Draws real frames under X (a private Xvfb when there is no display) and checks the pictures.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/gl_api.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/window.h"
#include "tests/render/gl_frame_test.h"
#include "tests/support/expect_assert.h"

namespace eng {
namespace {

const Color kBackground(0.1f, 0.15f, 0.35f, 1.f);
using eng::testing::Image;

bool IsBackground(glm::ivec3 c) { return eng::testing::IsNear(c, kBackground); }
bool IsWhite(glm::ivec3 c) { return c == glm::ivec3(255); }

class RenderTest : public eng::testing::GlFrameTest {
 protected:
  const char* CapturePrefix() const override { return "eng_render"; }

  void BuildScene() override {
    Scene& s = *engine->activeScene();
    Scene::BuildScope scope(s);
    BuildStage(s, kBackground);

    // A flat white ball at the origin.
    GameObject* b = s.CreateObject("ball");
    b->AddComponent<MeshFilter>(Primitives::Sphere(0.4f));
    ball = b->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Unlit, "white"));
  }

  MeshRenderer* ball = nullptr;
};

TEST_P(RenderTest, AResizedWindowHandsItsNewSizeToTheScreenAndDrawsAtIt) {
  GLFWwindow* w = glfwGetCurrentContext();  // the window's own context
  ASSERT_NE(w, nullptr);
  glfwSetWindowSize(w, 400, 720);
  // The X server reports the new size with an event; give it up to two seconds to arrive.
  for (int i = 0; i < 200 && Screen::width() != 400; ++i) {
    usleep(10000);
    engine->Frame(1.f / 60.f);
  }
  EXPECT_EQ(window->framebufferWidth(), 400);
  EXPECT_EQ(Screen::width(), 400);
  EXPECT_EQ(Screen::height(), 720);
  // Something else changing the screen size does not last past the window's next frame.
  Screen::SetSize(100, 100);
  Image img = Capture("resized");
  EXPECT_EQ(img.w, 400);
  EXPECT_EQ(img.h, 720);
  EXPECT_TRUE(IsWhite(img.At(camera->WorldToScreenPoint(Vec3(0.f)))));
}

TEST_P(RenderTest, SkinnedMeshDrawsItsBlendShapeAndParticlesShow) {
  Scene& s = *engine->activeScene();
  ball->gameObject().SetActive(false);
  auto quad = Primitives::Quad(Vec2(0.5f, 0.5f));
  std::vector<Vec3> lift(quad->vertexCount(), Vec3(0, 0, 0));
  for (auto& d : lift) d = Vec3(0, 1.0f, 0);
  quad->AddBlendShapeFrame("lift", lift);
  GameObject* go = s.CreateObject("morph");
  auto* smr = go->AddComponent<SkinnedMeshRenderer>(quad);
  smr->SetSharedMaterial(Material::Create(ShaderKind::Unlit, "green", Color(0, 1, 0, 1)));
  Image rest = Capture("rest");
  Vec3 atRest = camera->WorldToScreenPoint(Vec3(0, 0, 0));
  Vec3 lifted = camera->WorldToScreenPoint(Vec3(0, 1.0f, 0));
  EXPECT_EQ(rest.At(atRest), glm::ivec3(0, 255, 0));
  EXPECT_TRUE(IsBackground(rest.At(lifted)));
  smr->SetBlendShapeWeight(0, 100);
  // A still puff of yellow sprites beside it.
  GameObject* fx = s.CreateObject("fx");
  fx->transform().SetPosition(Vec3(-0.8f, 0.8f, 0));
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->rateOverTime = 0;
  ps->startSpeedMin = ps->startSpeedMax = 0;
  ps->startSizeMin = ps->startSizeMax = 0.3f;
  ps->startColorA = ps->startColorB = Color(1, 1, 0, 1);
  ps->bursts = {{0.f, 5}};
  ps->Stop(true);
  ps->Play();
  Image up = Capture("up");
  EXPECT_NE(up.At(atRest), glm::ivec3(0, 255, 0));
  EXPECT_EQ(up.At(lifted), glm::ivec3(0, 255, 0));
  EXPECT_EQ(ps->particleCount(), 5);
  glm::ivec3 sprite = up.At(camera->WorldToScreenPoint(Vec3(-0.8f, 0.8f, 0)));
  EXPECT_GT(sprite.x, 200);
  EXPECT_GT(sprite.y, 200);
  EXPECT_LT(sprite.z, 100);
}

// Two cards share one unlit material; a block recolours one of them only, and a colour written
// to the shared material shows on the other at once.
TEST_P(RenderTest, SharedMaterialColourAndPerRendererOverride) {
  ball->gameObject().SetActive(false);
  Scene& s = *engine->activeScene();
  auto shared = Material::Create(ShaderKind::Unlit, "shared", Color(0, 0, 1, 1));
  MeshRenderer* cards[2];
  const Vec3 at[2] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
  for (int i = 0; i < 2; ++i) {
    GameObject* g = s.CreateObject("card");
    g->transform().SetPosition(at[i]);
    g->AddComponent<MeshFilter>(Primitives::Quad(Vec2(0.6f, 0.6f)));
    cards[i] = g->AddComponent<MeshRenderer>(shared);
  }
  MaterialPropertyBlock block;
  block.SetColor(Shader::PropertyToID("_Color"), Color(0, 1, 0, 1));
  cards[1]->SetPropertyBlock(block);
  shared->SetColor(Color(1, 0, 1, 1));
  Image img = Capture("cards");
  EXPECT_EQ(img.At(camera->WorldToScreenPoint(at[0])), glm::ivec3(255, 0, 255));
  EXPECT_EQ(img.At(camera->WorldToScreenPoint(at[1])), glm::ivec3(0, 255, 0));
  cards[1]->RemovePropertyBlock();
  Image back = Capture("cards_back");
  EXPECT_EQ(back.At(camera->WorldToScreenPoint(at[1])), glm::ivec3(255, 0, 255));
}

// Small meshes sharing a lit material are drawn in one batch that looks as drawing them one by
// one does, and what the camera cannot see is left out without changing the picture.
TEST_P(RenderTest, SharedSmallMeshesDrawAsOneBatchAndOutOfViewObjectsAreLeftOut) {
  ball->gameObject().SetActive(false);
  Scene& s = *engine->activeScene();
  auto mesh = Primitives::Box(Vec3(0.2f));
  auto lit = Material::Create(ShaderKind::Lit, "green", Color(0.2f, 0.8f, 0.3f, 1));
  std::vector<MeshRenderer*> boxes;
  eng::Random r(11);
  for (int i = 0; i < 24; ++i) {
    GameObject* g = s.CreateObject("box");
    g->transform().SetPosition(
        Vec3(r.Range(-0.7f, 0.7f), r.Range(-0.3f, 1.2f), r.Range(-1.f, 1.f)));  // all in view
    g->transform().SetRotation(Euler(r.Range(0.f, 90.f), r.Range(0.f, 90.f), 0.f));
    g->transform().SetLocalScale(Vec3(r.Range(0.5f, 1.5f), r.Range(0.5f, 1.5f), 1.f));
    g->AddComponent<MeshFilter>(mesh);
    boxes.push_back(g->AddComponent<MeshRenderer>(lit));
  }
  // A wide card whose middle is off the left edge but whose right end is in view, and one
  // behind the camera.
  auto blue = Material::Create(ShaderKind::Unlit, "blue", Color(0, 0, 1, 1));
  GameObject* wide = s.CreateObject("wide");
  wide->AddComponent<MeshFilter>(Primitives::Box(Vec3(6.f, 0.5f, 0.1f)));
  wide->AddComponent<MeshRenderer>(blue);
  wide->transform().SetPosition(Vec3(-3.9f, 1.8f, 0.f));
  GameObject* behind = s.CreateObject("behind");
  behind->AddComponent<MeshFilter>(Primitives::Box());
  behind->AddComponent<MeshRenderer>(blue);
  behind->transform().SetPosition(Vec3(0, 2.5f, -8));
  auto& rs = engine->System<RenderSystem>();

  Image batched = Capture("batched");
  EXPECT_EQ(rs.frameStats().drawCalls, 3);  // the slab, the batch and the wide card
  const Vec3 edge = camera->WorldToScreenPoint(Vec3(-0.95f, 1.8f, 0.f));
  ASSERT_GT(edge.x, 0.f);
  ASSERT_LT(edge.x, 20.f);
  EXPECT_EQ(batched.At(edge), glm::ivec3(0, 0, 255));
  int shown = 0;
  for (MeshRenderer* b : boxes) {
    glm::ivec3 c = batched.At(camera->WorldToScreenPoint(b->transform().position()));
    shown += c.y > c.x + 40 && c.y > c.z + 40;  // lit green
  }
  EXPECT_GT(shown, 12);  // some hide behind others or the slab

  // A property block on each box (the same colour) draws them one by one: the same picture.
  MaterialPropertyBlock block;
  block.SetColor(Shader::PropertyToID("_Color"), Color(0.2f, 0.8f, 0.3f, 1));
  for (MeshRenderer* b : boxes) b->SetPropertyBlock(block);
  Image single = Capture("single");
  EXPECT_EQ(rs.frameStats().drawCalls, 26);
  int differ = 0;
  for (size_t i = 0; i < single.rgb.size(); ++i)
    differ += std::abs(static_cast<int>(single.rgb[i]) - static_cast<int>(batched.rgb[i])) > 2;
  // Vertices moved into world space on the CPU may round a last bit differently from the GPU:
  // a rare edge pixel, never a shape.
  EXPECT_LT(differ, 20);

  // Wholly out of view: the wide card is left out too.
  wide->transform().SetPosition(Vec3(-9.f, 1.8f, 0.f));
  Image gone = Capture("gone");
  EXPECT_EQ(rs.frameStats().drawCalls, 25);
  EXPECT_TRUE(IsBackground(gone.At(edge)));
}

// Boxes of two materials laid alternately still draw as one batch per material; pieces of a
// mesh's sub-meshes batch by sub-mesh, each run drawing its own triangles.
TEST_P(RenderTest, BatchesGroupByMaterialAndBySubMesh) {
  ball->gameObject().SetActive(false);
  Scene& s = *engine->activeScene();
  auto& rs = engine->System<RenderSystem>();
  auto cube = Primitives::Box(Vec3(0.08f));
  auto red = Material::Create(ShaderKind::Unlit, "red", Color(1, 0, 0, 1));
  auto blue = Material::Create(ShaderKind::Unlit, "blue", Color(0, 0, 1, 1));
  std::vector<GameObject*> row;
  for (int i = 0; i < 12; ++i) {
    GameObject* g = s.CreateObject("box");
    g->transform().SetPosition(Vec3(-0.66f + 0.12f * static_cast<float>(i), 0.9f, 0.f));
    g->AddComponent<MeshFilter>(cube);
    g->AddComponent<MeshRenderer>(i % 2 ? blue : red);
    row.push_back(g);
  }
  Image alternate = Capture("alternate");
  EXPECT_EQ(rs.frameStats().drawCalls, 3);  // the slab and one batch per material
  for (size_t i = 0; i < row.size(); ++i)
    EXPECT_EQ(alternate.At(camera->WorldToScreenPoint(row[i]->transform().position())),
              i % 2 ? glm::ivec3(0, 0, 255) : glm::ivec3(255, 0, 0))
        << "box " << i;
  for (GameObject* g : row) g->SetActive(false);

  // A box whose faces are split over two sub-meshes, both drawn with the same material.
  auto split = Primitives::Box(Vec3(0.3f));
  const std::vector<uint32_t> all = split->triangles(0);
  split->SetTriangles(std::span<const uint32_t>(all.data(), 18), 0);
  split->SetTriangles(std::span<const uint32_t>(all.data() + 18, all.size() - 18), 1);
  auto lit = Material::Create(ShaderKind::Lit, "green", Color(0.2f, 0.8f, 0.3f, 1));
  std::vector<MeshRenderer*> pieces;
  for (int i = 0; i < 3; ++i) {
    GameObject* g = s.CreateObject("split");
    g->transform().SetPosition(Vec3(-0.5f + 0.5f * static_cast<float>(i), 0.6f, 0.f));
    g->transform().SetRotation(Euler(30.f, 40.f, 0.f));
    g->AddComponent<MeshFilter>(split);
    pieces.push_back(g->AddComponent<MeshRenderer>(lit));
    pieces.back()->SetMaterials({lit, lit});
  }
  Image batched = Capture("split_batched");
  EXPECT_EQ(rs.frameStats().drawCalls, 3);  // the slab and one batch per sub-mesh
  // One by one (a property block each) draws the same picture.
  MaterialPropertyBlock block;
  block.SetColor(Shader::PropertyToID("_Color"), Color(0.2f, 0.8f, 0.3f, 1));
  for (MeshRenderer* r : pieces) r->SetPropertyBlock(block);
  Image single = Capture("split_single");
  EXPECT_EQ(rs.frameStats().drawCalls, 7);
  int differ = 0;
  for (size_t i = 0; i < single.rgb.size(); ++i)
    differ += std::abs(static_cast<int>(single.rgb[i]) - static_cast<int>(batched.rgb[i])) > 2;
  EXPECT_LT(differ, 20);
}

// Triangles left over from before the vertices shrank are not handed to the GL (it would read
// past the buffer); the rest of the frame draws.
TEST_P(RenderTest, StaleTrianglesAreRefusedNotDrawn) {
  Scene& s = *engine->activeScene();
  auto mesh = Primitives::Box();
  GameObject* g = s.CreateObject("shrunk");
  g->AddComponent<MeshFilter>(mesh);
  g->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Unlit, "u", Color(0, 1, 0, 1)));
  const Vec3 few[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->SetVertices(few);
  // Triangles left past the vertices are the caller's mistake: ENG_ASSERT; in release the
  // sub-mesh is not drawn.
  Image img;
  EXPECT_ENG_ASSERT(img = Capture("shrunk"), "triangles index past the vertices; not drawn");
#ifdef NDEBUG
  EXPECT_TRUE(IsWhite(img.At(camera->WorldToScreenPoint(Vec3(0.f)))));
#endif
}

// A kind registered by a test: flat uTint for the pass to set, or half of "_Color" when the
// renderer draws it as a mesh itself.
ShaderKind TintKind() {
  static const ShaderKind k =
      *RegisterShaderKind({"TestTint", "",
                           "uniform vec4 uTint;\nlayout(location = 0) out vec4 fragColor;\n"
                           "void main() { fragColor = uTint; }\n"});
  return k;
}
ShaderKind HalfKind() {
  static const ShaderKind k =
      *RegisterShaderKind({"TestHalf", "",
                           "uniform vec4 _Color;\nlayout(location = 0) out vec4 fragColor;\n"
                           "void main() { fragColor = vec4(_Color.rgb * 0.5, 1.0); }\n"});
  return k;
}

// What the test pass saw, kept outside it: the render system owns the pass.
struct PassLog {
  int draws = 0, released = 0;
  std::vector<std::vector<Renderer*>> items;  // per frame
  bool stateAsPromised = true;
};

// Draws each claimed renderer's mesh in flat green through the registered program.
class TintPass : public RenderPass {
 public:
  explicit TintPass(std::shared_ptr<PassLog> log) : log_(std::move(log)) {}
  std::span<const ShaderKind> kinds() const override { return {&kind_, 1}; }
  void Draw(const RenderPassContext& ctx, std::span<const RenderPassItem> items) override {
    ++log_->draws;
    GLint depthFunc = 0, active = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    log_->stateAsPromised &= glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_BLEND) &&
                             !glIsEnabled(GL_CULL_FACE) && depthFunc == GL_LEQUAL &&
                             active == GL_TEXTURE0;
    log_->items.emplace_back();
    for (const RenderPassItem& it : items) {
      log_->items.back().push_back(it.renderer);
      const GLuint program = ctx.UseProgram(kind_);
      ASSERT_NE(program, 0u);
      const Mat4 model = it.renderer->transform().localToWorldMatrix();
      glUniformMatrix4fv(glGetUniformLocation(program, "uModel"), 1, GL_FALSE, &model[0][0]);
      glUniform4f(glGetUniformLocation(program, "uTint"), 0.f, 1.f, 0.f, 1.f);
      ctx.DrawMesh(*static_cast<MeshRenderer*>(it.renderer)->mesh());
    }
  }
  void ReleaseGL() override { ++log_->released; }

 private:
  ShaderKind kind_ = TintKind();
  std::shared_ptr<PassLog> log_;
};

// A pass claims the renderers of its kind: it is called once a frame with each of them once
// (a second material of the kind on the same renderer adds nothing), draws them, and its draws
// count in the frame's figures; a registered kind no pass claims is drawn as a mesh through its
// own program; the pass is told when the context goes.
TEST_P(RenderTest, ARegisteredPassDrawsItsKindAndTheRendererDrawsOtherRegisteredKinds) {
  ball->gameObject().SetActive(false);
  Scene& s = *engine->activeScene();
  auto seen = std::make_shared<PassLog>();
  PassLog& passLog = *seen;
  auto& rs = engine->System<RenderSystem>();
  ASSERT_NE(rs.AddPass(std::make_unique<TintPass>(seen)), nullptr);
  auto tint = Material::Create(TintKind(), "tint");
  const Vec3 left(-0.6f, 0.5f, 0), right(0.6f, 0.5f, 0);
  GameObject* a = s.CreateObject("claimed");
  a->transform().SetPosition(left);
  a->AddComponent<MeshFilter>(Primitives::Quad(Vec2(0.5f, 0.5f)));
  auto* claimed = a->AddComponent<MeshRenderer>(tint);
  claimed->SetMaterials({tint, tint});
  GameObject* b = s.CreateObject("half");
  b->transform().SetPosition(right);
  b->AddComponent<MeshFilter>(Primitives::Quad(Vec2(0.5f, 0.5f)));
  b->AddComponent<MeshRenderer>(Material::Create(HalfKind(), "half", Color(1, 0, 1, 1)));

  Image img = Capture("pass");
  EXPECT_EQ(img.At(camera->WorldToScreenPoint(left)), glm::ivec3(0, 255, 0));
  const glm::ivec3 half = img.At(camera->WorldToScreenPoint(right));
  EXPECT_NEAR(half.x, 128, 1);
  EXPECT_EQ(half.y, 0);
  EXPECT_NEAR(half.z, 128, 1);
  EXPECT_EQ(rs.frameStats().drawCalls, 3);  // the slab, the pass's quad, the half quad
  EXPECT_EQ(passLog.draws, 1);
  ASSERT_EQ(passLog.items.size(), 1u);
  EXPECT_EQ(passLog.items[0], std::vector<Renderer*>{claimed});
  EXPECT_TRUE(passLog.stateAsPromised);

  // Nothing of its kind in view: still called, with no items.
  a->SetActive(false);
  Capture("pass_empty");
  ASSERT_EQ(passLog.items.size(), 2u);
  EXPECT_TRUE(passLog.items[1].empty());

  // A second pass for the same kind is refused; the first keeps drawing.
  {
    LogCapture errors;
    EXPECT_EQ(rs.AddPass(std::make_unique<TintPass>(seen)), nullptr);
    EXPECT_TRUE(errors.Contains("claimed by another pass", LogLevel::Error));
  }
  EXPECT_EQ(passLog.released, 0);
  engine.reset();
  EXPECT_EQ(passLog.released, 1);
}

// A background pass: draws each claimed renderer's mesh in flat cyan on the far plane, as it
// finds the state (depth test on, depth writes off).
ShaderKind SkyKind() {
  static const ShaderKind k =
      *RegisterShaderKind({"TestSky",
                           "layout(location = 0) in vec3 aPos;\n"
                           "uniform mat4 uModel;\n"
                           "uniform mat4 uViewProj;\n"
                           "void main() {\n"
                           "  gl_Position = uViewProj * uModel * vec4(aPos, 1.0);\n"
                           "  gl_Position.z = gl_Position.w * 0.99999;\n"
                           "}\n",
                           "layout(location = 0) out vec4 fragColor;\n"
                           "void main() { fragColor = vec4(0.0, 1.0, 1.0, 1.0); }\n"});
  return k;
}
class SkyPass : public RenderPass {
 public:
  std::span<const ShaderKind> kinds() const override { return {&kind_, 1}; }
  Stage stage() const override { return Stage::Background; }
  void Draw(const RenderPassContext& ctx, std::span<const RenderPassItem> items) override {
    for (const RenderPassItem& it : items) {
      const GLuint program = ctx.UseProgram(kind_);
      const Mat4 model = it.renderer->transform().localToWorldMatrix();
      glUniformMatrix4fv(glGetUniformLocation(program, "uModel"), 1, GL_FALSE, &model[0][0]);
      ctx.DrawMesh(*static_cast<MeshRenderer*>(it.renderer)->mesh());
    }
  }

 private:
  ShaderKind kind_ = SkyKind();
};

// A background pass on the far plane draws under every surface, even where its own geometry
// stands nearer the camera (here a sky quad right in front of the ball), and writes no depth: a
// blended surface drawn after it, over the sky, still shows.
TEST_P(RenderTest, ABackgroundPassDrawsUnderTheWholeScene) {
  Scene& s = *engine->activeScene();
  ASSERT_NE(engine->System<RenderSystem>().AddPass(std::make_unique<SkyPass>()), nullptr);
  GameObject* glass = s.CreateObject("glass");
  glass->transform().SetPosition(Vec3(0.f, 1.6f, 0.f));
  glass->transform().SetRotation(camera->transform().rotation());
  glass->AddComponent<MeshFilter>(Primitives::Quad(Vec2(0.3f, 0.3f)));
  static const ShaderKind halfRed =
      *RegisterShaderKind({"TestHalfRed", "",
                           "layout(location = 0) out vec4 fragColor;\n"
                           "void main() { fragColor = vec4(1.0, 0.0, 0.0, 0.5); }\n",
                           true});
  glass->AddComponent<MeshRenderer>(Material::Create(halfRed, "glass"));
  GameObject* sky = s.CreateObject("sky");
  sky->transform().SetPosition(Vec3(0, 0.6f, -1.2f));  // between the camera and the ball
  sky->transform().SetRotation(camera->transform().rotation());
  sky->AddComponent<MeshFilter>(Primitives::Quad(Vec2(3.f, 3.f)));
  sky->AddComponent<MeshRenderer>(Material::Create(SkyKind(), "sky"));

  Image img = Capture("background");
  EXPECT_TRUE(IsWhite(img.At(camera->WorldToScreenPoint(Vec3(0.f)))));  // the ball, over it
  // Where the scene has nothing the sky shows instead of the clear colour.
  const Vec3 beside = camera->WorldToScreenPoint(Vec3(0, 0.6f, -1.2f) + Vec3(0.9f, 0.9f, 0.f));
  EXPECT_EQ(img.At(beside), glm::ivec3(0, 255, 255));
  const glm::ivec3 mixed = img.At(camera->WorldToScreenPoint(Vec3(0.f, 1.6f, 0.f)));
  EXPECT_NEAR(mixed.x, 128, 3);  // half red over the cyan
  EXPECT_NEAR(mixed.y, 128, 3);
}

// Closed meshes lose their back faces, open ones draw from both sides: the camera inside a closed
// box still sees the scene, and a quad turned away from the camera still shows.
TEST_P(RenderTest, ClosedMeshesShowOnlyTheirOutsideAndOpenOnesBothSides) {
  Scene& s = *engine->activeScene();
  GameObject* room = s.CreateObject("room");
  room->transform().SetPosition(camera->transform().position());
  room->AddComponent<MeshFilter>(Primitives::Box(Vec3(2.f, 2.f, 2.f)));
  room->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Unlit, "green", Color(0, 1, 0, 1)));
  GameObject* card = s.CreateObject("card");
  card->transform().SetPosition(Vec3(-0.9f, 0.5f, 0.f));
  card->transform().SetRotation(Euler(0.f, 180.f, 0.f));  // its front faces +Z, away from us
  card->AddComponent<MeshFilter>(Primitives::Quad(Vec2(0.4f, 0.4f)));
  card->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Unlit, "blue", Color(0, 0, 1, 1)));

  Image img = Capture("closed");
  EXPECT_TRUE(IsWhite(img.At(camera->WorldToScreenPoint(Vec3(0.f)))));
  EXPECT_EQ(img.At(camera->WorldToScreenPoint(Vec3(-0.9f, 0.5f, 0.f))), glm::ivec3(0, 0, 255));
  EXPECT_TRUE(IsBackground(img.At(camera->WorldToScreenPoint(Vec3(0.f, 1.6f, 0.f)))));

  // Mirrored, a closed mesh's winding turns over: it is drawn from both sides, so from inside it
  // the box still hides everything.
  room->transform().SetLocalScale(Vec3(-1.f, 1.f, 1.f));
  img = Capture("mirrored");
  EXPECT_EQ(img.At(camera->WorldToScreenPoint(Vec3(0.f))), glm::ivec3(0, 255, 0));
}

// A draw is given the blob shadows that reach its bounds, not those near its centre: a shadow
// over the slab's left end darkens it there, though the slab's middle lies out of its reach.
TEST_P(RenderTest, ABlobShadowDarkensTheEndOfALongSurfaceItReaches) {
  ball->gameObject().SetActive(false);
  Scene& s = *engine->activeScene();
  GameObject* caster = s.CreateObject("caster");
  caster->transform().SetPosition(Vec3(-1.1f, -0.4f, 1.5f));  // over the slab's top (y -0.65)
  auto* shadow = caster->AddComponent<BlobShadow>();
  shadow->radius = 0.3f;  // reach 0.72: the slab's centre is 1.17 away
  shadow->strength = 1.f;
  const Vec3 under(-1.1f, -0.65f, 1.5f), away(0.1f, -0.65f, 1.5f);
  Image img = Capture("blob");
  const glm::ivec3 dark = img.At(camera->WorldToScreenPoint(under));
  const glm::ivec3 lit = img.At(camera->WorldToScreenPoint(away));
  EXPECT_LT(dark.x, lit.x * 3 / 4) << dark.x << " vs " << lit.x;

  // Out of reach of every surface: nothing changes.
  caster->transform().SetPosition(Vec3(-1.1f, 3.f, 1.5f));
  img = Capture("blob_far");
  EXPECT_NEAR(img.At(camera->WorldToScreenPoint(under)).x, lit.x, 12);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES3" : "GL33"; });

}  // namespace
}  // namespace eng
