// The game's looks drawn for real under X (a private Xvfb when there is no display): a bucket's
// water shows the waves a body makes in it, and the skin tones draw as different colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/scenes/leg_mesh.h"
#include "game/scenes/shaving_materials.h"
#include "game/scenes/water_bucket_template.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "tests/render/xvfb.h"
#include "water/rivulo_interactor.h"
#include "water/rivulo_surface.h"

namespace game {
namespace {

using eng::Vec3;

constexpr int kW = 270, kH = 480;

class LookRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = eng::testing::EnsureDisplay();
    if (!why.empty()) GTEST_SKIP() << "no X display could be made: " << why;
    {
      eng::LogCapture quiet;
      window = eng::Window::Open(eng::WindowOptions{kW, kH, "look test", true, false, false});
    }
    if (!window) GTEST_SKIP() << "no GL window on DISPLAY";
    log = std::make_unique<eng::LogCapture>(false);
    engine = std::make_unique<eng::Engine>();
    window->Attach(*engine);
    scene = &engine->SetScene(std::make_unique<eng::Scene>("look"));
    auto& light = eng::RenderSettings::Get();
    light.lightDirection = glm::normalize(Vec3(0.3f, -0.85f, 0.42f));
  }
  void TearDown() override {
    engine.reset();
    window.reset();
    if (log) {
      for (const eng::LogLine& l : log->lines()) EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;
    }
  }

  eng::Camera* LookDownAt(Vec3 target, float height) {
    eng::Scene::BuildScope scope(*scene);
    eng::GameObject* cam = scene->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<eng::Camera>();
    camera->backgroundColor = eng::Color(0.f, 0.f, 0.f, 1.f);
    camera->fieldOfView = 50.f;
    cam->transform().SetPosition(target + Vec3(0.f, height, -height * 0.6f));
    cam->transform().SetRotation(eng::LookRotation(Vec3(0.f, -height, height * 0.6f)));
    return camera;
  }

  // Draws one frame after stepping and reads it back (RGB rows from the top down).
  std::vector<uint8_t> Frame() {
    engine->Frame(1.f / 60.f);
    std::vector<uint8_t> rgb;
    eng::GLRenderer::ReadPixels(kW, kH, rgb);
    return rgb;
  }

  std::unique_ptr<eng::LogCapture> log;
  std::unique_ptr<eng::Window> window;
  std::unique_ptr<eng::Engine> engine;
  eng::Scene* scene = nullptr;
};

// Pixels of the two pictures whose colour differs by more than a rounding step.
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
    if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 6)
      ++n;
  return n;
}

TEST_F(LookRenderTest, BucketWaterDrawsTheWavesOfABodyCrossingIt) {
  eng::GameObject* bucket = scene->Instantiate(WaterBucketTemplate, Vec3(0.f), eng::Identity());
  ASSERT_NE(bucket, nullptr);
  const float z0 = kBucketInnerStartZ, zc = z0 + kBucketInnerLength * 0.5f;
  LookDownAt(Vec3(0.f, kBucketWaterY, zc), 6.f);
  // An invisible body: only the water can change the picture.
  eng::GameObject* body = nullptr;
  {
    eng::Scene::BuildScope scope(*scene);
    body = scene->CreateObject("Body");
    body->transform().SetPosition(Vec3(0.f, 3.f, z0 - 1.f));
    body->AddComponent<eng::Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<eng::BoxCollider>()->SetSize(Vec3(1.1f, 0.3f, 0.4f));
    body->AddComponent<water::RivuloInteractor>();
  }
  // Still water draws the same picture frame after frame.
  Frame();
  const std::vector<uint8_t> still = Frame();
  EXPECT_EQ(Differing(still, Frame()), 0);

  // The body goes in at the near wall and moves along the bucket at water level.
  float z = z0 + 0.3f;
  std::vector<uint8_t> before;
  for (int i = 0; i < 40; ++i) {
    body->transform().SetPosition(Vec3(0.f, kBucketWaterY, z));
    z += 0.05f;
    before = Frame();
  }
  body->transform().SetPosition(Vec3(0.f, kBucketWaterY, z));
  const std::vector<uint8_t> after = Frame();
  const int moved = Differing(before, after);
  EXPECT_GT(moved, 200) << "the waves do not show between two frames";
  EXPECT_GT(Differing(still, after), moved) << "the wake is not drawn";
}

TEST_F(LookRenderTest, TwoSkinTonesDrawDifferentColours) {
  const auto& skins = SkinMaterials();
  ASSERT_GE(skins.size(), 5u);
  LookDownAt(Vec3(0.f, 0.f, 3.f), 7.f);
  eng::MeshRenderer* leg = nullptr;
  {
    eng::Scene::BuildScope scope(*scene);
    eng::GameObject* go = scene->CreateObject("Leg");
    go->AddComponent<eng::MeshFilter>(MakeLegMesh());
    leg = go->AddComponent<eng::MeshRenderer>(skins[0]);
  }
  const int centre = ((kH / 2) * kW + kW / 2) * 3;
  std::vector<std::vector<uint8_t>> pictures;
  for (const auto& skin : skins) {
    leg->SetSharedMaterial(skin);
    pictures.push_back(Frame());
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    const uint8_t* c = &pictures[i][static_cast<size_t>(centre)];
    // Lit skin: warm (red over blue) and neither washed out to white nor lost in black.
    EXPECT_GT(c[0], c[2] + 20) << skins[i]->name;
    EXPECT_LT(c[0], 252) << skins[i]->name << " is washed out";
    EXPECT_GT(c[0], 40) << skins[i]->name;
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT(Differing(pictures[i], pictures[j]), kW * kH / 20)
          << skins[i]->name << " draws like " << skins[j]->name;
  }
}

TEST_F(LookRenderTest, TheLegsShadowDarkensRoundItInOneDrawAndFadesOut) {
  // From behind the thigh, so the ground past its end is in view too.
  eng::Camera* camera = LookDownAt(Vec3(0.f, 0.f, 1.f), 9.f);
  camera->backgroundColor = eng::Color(0.95f, 0.88f, 0.92f, 1.f);
  eng::MeshRenderer* shadow = nullptr;
  {
    eng::Scene::BuildScope scope(*scene);
    eng::GameObject* leg = scene->CreateObject("Leg");
    leg->AddComponent<eng::MeshFilter>(MakeLegMesh());
    leg->AddComponent<eng::MeshRenderer>(SkinMaterials()[0]);
    eng::GameObject* go = scene->CreateObject("Shadow", &leg->transform());
    go->transform().SetLocalPosition(Vec3(0.f, -1.12f, 0.f));
    go->AddComponent<eng::MeshFilter>(MakeLegShadowMesh());
    shadow = go->AddComponent<eng::MeshRenderer>(LegShadowMaterial());
  }
  auto& rs = engine->System<eng::RenderSystem>();
  shadow->SetEnabled(false);
  const std::vector<uint8_t> bare = Frame();
  const int bareDraws = rs.frameStats().drawCalls;
  shadow->SetEnabled(true);
  const std::vector<uint8_t> shaded = Frame();
  EXPECT_EQ(rs.frameStats().drawCalls, bareDraws + 1);
  // Summed RGB at a world point, in each picture.
  const auto at = [&](const std::vector<uint8_t>& rgb, Vec3 world) {
    const Vec3 p = camera->WorldToScreenPoint(world);
    const int x = static_cast<int>(p.x), y = kH - 1 - static_cast<int>(p.y);
    EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << world.x << ", " << world.z;
    const size_t i = (static_cast<size_t>(std::clamp(y, 0, kH - 1)) * kW +
                      static_cast<size_t>(std::clamp(x, 0, kW - 1))) *
                     3;
    return rgb[i] + rgb[i + 1] + rgb[i + 2];
  };
  for (float z : {1.f, 3.f, 5.f}) {
    SCOPED_TRACE(z);
    const float w = LegHalfWidth(z);
    // The skin is untouched: the shadow lies under the leg.
    const Vec3 top(0.f, LegTopY(z), z);
    EXPECT_EQ(at(bare, top), at(shaded, top));
    // Just beside the leg the backdrop darkens; well away from it, not at all.
    const Vec3 beside(1.2f * w, -1.12f, z), away(1.8f * w, -1.12f, z);
    EXPECT_LT(at(shaded, beside), at(bare, beside) - 30);
    EXPECT_EQ(at(shaded, away), at(bare, away));
  }
  // Past the thigh's end too, fading to next to nothing over half a unit more: no hard edge.
  const Vec3 past(0.f, -1.12f, kLegStartZ - 0.3f), further(0.f, -1.12f, kLegStartZ - 0.6f);
  EXPECT_LT(at(shaded, past), at(bare, past) - 30);
  EXPECT_GE(at(shaded, further), at(bare, further) - 6);
}

}  // namespace
}  // namespace game
