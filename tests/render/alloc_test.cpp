// Per-frame work of the drawing data allocates nothing once warmed up. Every allocation of this
// test binary is counted.
#include <gtest/gtest.h>

#include "tests/support/alloc_counter.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace eng {
namespace {

class AllocationTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.SetScene(std::make_unique<Scene>("alloc")); }
  Scene& scene() { return *engine.activeScene(); }
  Engine engine;
};

TEST_F(AllocationTest, FrameWorkOnTheDrawingDataAllocatesNothing) {
  // A per-frame upload of arrays: a property block filled and applied every frame.
  GameObject* creamGo = scene().CreateObject("cream");
  auto* cream = creamGo->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Lit));
  const int kNum = Shader::PropertyToID("_NumParticles");
  const int kPos = Shader::PropertyToID("_ParticlesPos");
  const int kSize = Shader::PropertyToID("_ParticlesSize");
  std::vector<Vec4> pos(256, Vec4(0.f));
  std::vector<float> size(256, 0.2f);
  MaterialPropertyBlock block;
  // A skinned mesh whose blend shape moves every frame.
  auto sphere = Primitives::Sphere();
  std::vector<Vec3> bulge(sphere->normals());
  sphere->AddBlendShapeFrame("bulge", bulge);
  auto* skin = scene().CreateObject("skin")->AddComponent<SkinnedMeshRenderer>(sphere);
  Mesh baked;
  // A water-like grid whose heights change every frame.
  auto grid = Primitives::Plane(Vec2(4.f), 32, 32);
  std::vector<Vec3> heights = grid->vertices();
  // A particle effect in steady emission.
  GameObject* fx = scene().CreateObject("fx");
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->rateOverTime = 200.f;
  ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
  ps->maxParticles = 256;
  ps->bursts = {{0.25f, 20}};
  ps->duration = 0.5f;
  ps->colorOverLifetime = Gradient{{0, Color(1)}, {1, Color(1, 1, 1, 0)}};
  ps->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
  GameObject* camGo = scene().CreateObject("cam");
  camGo->AddComponent<Camera>();
  camGo->transform().SetPosition(Vec3(0, 3, -4));
  Random rnd(3);

  auto frame = [&](int f) {
    for (auto& p : pos) p = Vec4(rnd.Range(-1.f, 1.f), 0.f, rnd.Range(-1.f, 1.f), 0.f);
    block.SetVectorArray(kPos, pos);
    block.SetFloatArray(kSize, size);
    block.SetInt(kNum, 200);
    cream->SetPropertyBlock(block);
    skin->SetBlendShapeWeight(0, static_cast<float>(f % 100));
    skin->BakeMesh(baked);
    for (auto& v : heights) v.y = 0.01f * static_cast<float>(f % 7);
    grid->SetVertices(heights);
    grid->RecalculateNormals();
    (void)Camera::main()->WorldToScreenPoint(Vec3(1, 2, 3));
    engine.Step();
  };
  for (int f = 0; f < 60; ++f) frame(f);  // warm up: every buffer reaches its size
  auto before = eng::test_support::AllocationCount();
  for (int f = 60; f < 180; ++f) frame(f);
  EXPECT_EQ(eng::test_support::AllocationCount() - before, 0u);
  EXPECT_GT(ps->particleCount(), 50);
}

}  // namespace
}  // namespace eng
