#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <vector>

#include "platform/anim/bend_deformer.h"
#include "platform/anim/modifier_stack.h"
#include "platform/anim/warp_binding.h"
#include "platform/core/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace eng {
namespace {

constexpr int kSegments = 40;
constexpr float kLength = 2.f;

// A thin strip along +Z from 0 to kLength, two vertices (x = ±0.1) per station.
std::shared_ptr<Mesh> Strip() {
  auto m = std::make_shared<Mesh>("strip");
  std::vector<Vec3> v;
  std::vector<uint32_t> t;
  for (int i = 0; i <= kSegments; ++i) {
    float z = kLength * static_cast<float>(i) / kSegments;
    v.push_back({-0.1f, 0.f, z});
    v.push_back({0.1f, 0.f, z});
    if (i > 0) {
      uint32_t a = static_cast<uint32_t>(2 * i - 2);
      t.insert(t.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
  }
  m->SetVertices(v);
  m->SetTriangles(t);
  m->RecalculateNormals();
  return m;
}

// Direction of the strip's last segment, as an angle from +Z toward +Y. On a bent arc the chord
// of a segment turns by half the segment's share of the angle less than the end tangent.
float EndAngle(const std::vector<Vec3>& v) {
  Vec3 d = v[v.size() - 1] - v[v.size() - 3];
  return std::atan2(d.y, d.z) * kRad2Deg;
}

class DeformerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScene(std::make_unique<Scene>("test"));
    mesh = Strip();
    wax = scene().CreateObject("wax");
    wax->AddComponent<MeshFilter>(mesh);
    binding = wax->AddComponent<WarpBinding>();
    stack = wax->AddComponent<ModifierStack>();
    warp = scene().CreateObject("bendWarp");
    bend = warp->AddComponent<BendDeformer>();
    bend->from = 0.f;
    bend->to = kLength;
  }
  Scene& scene() { return *engine.activeScene(); }
  const std::vector<Vec3>& drawn() {
    return wax->GetComponent<MeshFilter>()->sharedMesh()->vertices();
  }

  Engine engine;
  std::shared_ptr<Mesh> mesh;
  GameObject *wax = nullptr, *warp = nullptr;
  WarpBinding* binding = nullptr;
  ModifierStack* stack = nullptr;
  BendDeformer* bend = nullptr;
};

TEST_F(DeformerTest, BendTurnsTheStripByItsAngleAlongAnArcOfTheSameLength) {
  for (float angle : {90.f, 180.f, -60.f, 30.f}) {
    SCOPED_TRACE(angle);
    SetUp();
    bend->angle = angle;
    binding->SetSource(warp);
    engine.Step();
    const auto& v = drawn();
    EXPECT_NEAR(EndAngle(v), angle - angle / (2 * kSegments), 0.01f);
    const float theta = angle * kDeg2Rad, r = kLength / theta;
    EXPECT_NEAR(v.back().z, r * std::sin(theta), 1e-4f);
    EXPECT_NEAR(v.back().y, r * (1.f - std::cos(theta)), 1e-4f);
    EXPECT_FLOAT_EQ(v.back().x, 0.1f);
    // Bending does not stretch the strip: every segment becomes a chord of the same arc.
    const float chord = 2.f * std::fabs(r) * std::sin(std::fabs(theta) / (2 * kSegments));
    for (size_t i = 2; i < v.size(); i += 2)
      EXPECT_NEAR(glm::length(v[i] - v[i - 2]), chord, 1e-5f);
  }
}

TEST_F(DeformerTest, BendIsPlacedByTheDeformerTransformAndLeavesTheNearSideAlone) {
  // Both objects moved and turned together; the bend runs from halfway along the strip over a
  // quarter of it.
  wax->transform().SetPosition(Vec3(3, 1, -2));
  wax->transform().SetRotation(Euler(0, 40, 0));
  warp->transform().SetPosition(wax->transform().TransformPoint(Vec3(0, 0, 1)));
  warp->transform().SetRotation(Euler(0, 40, 0));
  bend->angle = 90.f;
  bend->to = 0.5f;
  binding->SetSource(warp);
  engine.Step();
  const auto& v = drawn();
  const auto& rest = mesh->vertices();
  for (size_t i = 0; i < v.size(); ++i)
    if (rest[i].z <= 1.f) {
      EXPECT_NEAR(glm::length(v[i] - rest[i]), 0.f, 1e-4f) << i;
    }
  EXPECT_NEAR(EndAngle(v), 90.f, 0.01f);
  // Beyond the range the strip goes straight on, here straight up.
  EXPECT_NEAR(v.back().y - v[v.size() - 3].y, kLength / kSegments, 1e-4f);
}

TEST_F(DeformerTest, NothingChangesBeforeTheBindingHasASource) {
  engine.Step(3);
  EXPECT_FALSE(stack->deformed());
  EXPECT_EQ(drawn(), mesh->vertices());

  stack->SetEnabled(false);
  binding->SetSource(warp);
  engine.Step();
  EXPECT_EQ(wax->GetComponent<MeshFilter>()->sharedMesh(), mesh);  // disabled: the shared mesh
  EXPECT_EQ(drawn(), Strip()->vertices());

  stack->SetEnabled(true);
  engine.Step();
  EXPECT_TRUE(stack->deformed());
  EXPECT_NEAR(EndAngle(drawn()), 90.f - 90.f / (2 * kSegments), 0.01f);
  EXPECT_EQ(mesh->vertices(), Strip()->vertices());  // the shared mesh itself is never changed

  binding->SetSource(nullptr);
  engine.Step();
  EXPECT_FALSE(stack->deformed());
  EXPECT_EQ(drawn(), mesh->vertices());
}

// A frame whose inputs are all as before leaves the deformed mesh as it is; a change to any of
// them (the deformer's settings or placement, the mesh's own placement, the shared mesh, an
// added modifier) shows in the same frame.
TEST_F(DeformerTest, UnchangedInputsAreNotDeformedAgainAndEveryChangeShowsAtOnce) {
  binding->SetSource(warp);
  engine.Step();
  const Mesh* out = wax->GetComponent<MeshFilter>()->sharedMesh().get();
  const uint64_t settled = out->version();
  engine.Step(3);
  EXPECT_EQ(out->version(), settled);
  EXPECT_NEAR(EndAngle(drawn()), 90.f - 90.f / (2 * kSegments), 0.01f);

  struct Case {
    const char* what;
    std::function<void()> change;
    float endAngle;
  };
  const float seg = 1.f / (2 * kSegments);
  const Case cases[] = {
      {"angle", [&] { bend->angle = 60.f; }, 60.f - 60.f * seg},
      {"range", [&] { bend->to = kLength * 2.f; }, 30.f - 30.f * seg},
      {"deformer turned",
       [&] {
         bend->to = kLength;
         warp->transform().SetRotation(Euler(0.f, 180.f, 0.f));
       },
       -1.f},
      {"mesh moved", [&] { wax->transform().SetPosition(Vec3(0.f, 0.f, -kLength)); }, -1.f},
      {"deformer off", [&] { bend->SetEnabled(false); }, 0.f},
  };
  std::vector<Vec3> before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    before = drawn();
    c.change();
    engine.Step();
    EXPECT_NE(drawn(), before);
    if (c.endAngle >= 0.f) {
      EXPECT_NEAR(EndAngle(drawn()), c.endAngle, 0.01f);
    }
  }

  // A new shared mesh is adopted and deformed in the next run.
  bend->SetEnabled(true);
  engine.Step();
  auto longer = Strip();
  longer->SetVertices(Strip()->vertices());
  wax->GetComponent<MeshFilter>()->SetSharedMesh(longer);
  engine.Step();
  EXPECT_NE(wax->GetComponent<MeshFilter>()->sharedMesh(), longer);  // drawn through a copy
  EXPECT_TRUE(stack->deformed());
}

TEST_F(DeformerTest, InactiveOrMissingDeformerLeavesTheMeshAlone) {
  binding->SetSource(warp);
  warp->SetActive(false);
  engine.Step();
  EXPECT_FALSE(stack->deformed());
  warp->SetActive(true);
  scene().Destroy(warp);
  engine.Step(2);
  EXPECT_FALSE(stack->deformed());
  EXPECT_EQ(drawn(), mesh->vertices());
}

TEST_F(DeformerTest, SkinnedMeshKeepsItsBlendShapesAndDrawsTheBentBlendedShape) {
  GameObject* go = scene().CreateObject("skinned");
  auto m = Strip();
  std::vector<Vec3> lift(m->vertices().size(), Vec3(0, 0.05f, 0));
  m->AddBlendShapeFrame("spread", lift);
  auto* smr = go->AddComponent<SkinnedMeshRenderer>(m);
  smr->SetBlendShapeWeight(0, 60.f);
  go->AddComponent<WarpBinding>()->SetSource(warp);
  go->AddComponent<ModifierStack>();
  bend->angle = 120.f;
  engine.Step();
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), 60.f);
  Mesh baked;
  smr->BakeMesh(baked);
  ASSERT_EQ(baked.vertexCount(), m->vertexCount());
  for (int i = 0; i < m->vertexCount(); ++i) {
    Vec3 expected = bend->BendLocal(m->vertices()[i] + Vec3(0, 0.03f, 0));
    EXPECT_NEAR(glm::length(baked.vertices()[i] - expected), 0.f, 1e-4f) << i;
  }
}

}  // namespace
}  // namespace eng
