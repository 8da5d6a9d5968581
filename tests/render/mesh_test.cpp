/*
 * Checks mesh geometry against values worked out by hand: normals computed from triangle winding,
 * bounds, triangle lists split into sub-meshes, and blend shapes. A mesh takes its vertices first,
 * since triangle indices are checked against them, and normals are then recalculated from both.
 * For blend shapes the mesh holds the offsets and the skinned renderer holds the weights; baking
 * combines the two into a separate mesh and leaves the shared one as it was.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/primitives.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "tests/support/expect_assert.h"

namespace eng {
namespace {

// The tolerance is absolute and applies to each component on its own, not to the distance between
// the points.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Two triangles folded along the x axis like a roof: each vertex normal is the area-weighted
// average of the faces around it.
TEST(MeshNormals, AreaWeightedAverageOfAdjacentFaces) {
  Mesh m;
  const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, -1}, {0, 1, 1}};
  m.SetVertices(v);
  // Face A (0,1,2): cross((1,0,0),(0,1,-1)) = (0,1,1). Face B (0,3,1): cross((0,1,1),(1,0,0)) =
  // (0,1,-1). Both have the same area.
  const uint32_t t[] = {0, 1, 2, 0, 3, 1};
  m.SetTriangles(t);
  // Vertices 0 and 1 belong to both faces, so their sum is (0,1,1) + (0,1,-1) = (0,2,0), which
  // normalizes to straight up. Vertices 2 and 3 each keep the normal of their single face.
  m.RecalculateNormals();
  ASSERT_EQ(m.normals().size(), 4u);
  ExpectNear(m.normals()[0], Vec3(0, 1, 0));  // shared by both faces
  ExpectNear(m.normals()[1], Vec3(0, 1, 0));
  ExpectNear(m.normals()[2], glm::normalize(Vec3(0, 1, 1)));
  ExpectNear(m.normals()[3], glm::normalize(Vec3(0, 1, -1)));
}

TEST(MeshNormals, UnusedVertexPointsUpAndArraysAreReused) {
  Mesh m;
  // The last vertex is in no triangle, so it has no face normals to average and must fall back to
  // up instead of dividing by a zero length.
  const Vec3 v[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}};
  m.SetVertices(v);
  const uint32_t t[] = {0, 1, 2};
  m.SetTriangles(t);
  m.RecalculateNormals();
  ExpectNear(m.normals()[0], Vec3(0, 1, 0));  // cross((0,0,1),(1,0,0)) = (0,1,0)
  ExpectNear(m.normals()[3], Vec3(0, 1, 0));
  const Vec3* before = m.normals().data();
  m.RecalculateNormals();
  EXPECT_EQ(m.normals().data(), before);
}

TEST(MeshNormals, PrimitivesFaceOutward) {
  for (auto mesh :
       {Primitives::Sphere(), Primitives::Box(), Primitives::Capsule(), Primitives::Cylinder()}) {
    SCOPED_TRACE(mesh->name);
    // Every face's winding normal points away from the centre.
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      Vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
      // a + b + c is three times the face's centre, so for a shape centred on the origin it points
      // outward. The strict comparison also rejects triangles of zero area, whose cross product is
      // zero.
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0.f) << i;
    }
  }
  // A flat sheet has no inside to point away from, so its normals are compared with up instead.
  auto plane = Primitives::Plane();
  plane->RecalculateNormals();
  for (const Vec3& n : plane->normals()) ExpectNear(n, Vec3(0, 1, 0));
}

TEST(MeshData, BoundsFollowVerticesAndBadTrianglesAreRefused) {
  Mesh m("bad");
  const Vec3 v[] = {{-1, 0, 2}, {3, 1, 0}, {0, -2, 1}};
  // Each corner of the bounds mixes vertices: the minimum takes x from the first, y from the third
  // and z from the second.
  m.SetVertices(v);
  ExpectNear(m.bounds().min(), Vec3(-1, -2, 0));
  ExpectNear(m.bounds().max(), Vec3(3, 1, 2));
  const uint32_t good[] = {0, 1, 2};
  m.SetTriangles(good);
  // Bad lists are the caller's mistake: ENG_ASSERT, and in release the old list stays.
  struct Case {
    std::vector<uint32_t> indices;
    int subMesh;
    const char* message;
  };
  // Index 3 is the first one past the three vertices. A refused call must neither touch the good
  // list nor add a sub-mesh.
  for (const Case& c : {Case{{0, 1, 3}, 0, "triangle index out of range of the vertices"},
                        Case{{0, 1}, 0, "triangle index count is not a multiple of 3"},
                        Case{{0, 1, 2}, -1, "negative sub-mesh index"}}) {
    EXPECT_ENG_ASSERT(m.SetTriangles(c.indices, c.subMesh), c.message);
    EXPECT_EQ(m.triangles(), std::vector<uint32_t>(good, good + 3));
    EXPECT_EQ(m.subMeshCount(), 1);
  }
}

TEST(MeshData, SubMeshesKeepSeparateTriangleLists) {
  auto box = Primitives::Box();
  // This has to be a copy: the spans below view it while the mesh's own list 0 is being replaced.
  std::vector<uint32_t> all = box->triangles(0);
  // The cut at 18 falls between triangles, being a multiple of 3. Joining the lists in sub-mesh
  // order must then give back the original, and a sub-mesh that does not exist reads as empty.
  box->SetTriangles(std::span<const uint32_t>(all.data(), 18), 0);
  box->SetTriangles(std::span<const uint32_t>(all.data() + 18, all.size() - 18), 1);
  EXPECT_EQ(box->subMeshCount(), 2);
  EXPECT_EQ(box->triangles(1).size(), all.size() - 18);
  std::vector<uint32_t> joined;
  box->GetAllTriangles(joined);
  EXPECT_EQ(joined, all);
  EXPECT_TRUE(box->triangles(5).empty());
}

class BlendShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScene(std::make_unique<Scene>("t"));
    mesh = std::make_shared<Mesh>("morph");
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->SetVertices(v);
    const uint32_t t[] = {0, 1, 2};
    mesh->SetTriangles(t);
    mesh->RecalculateNormals();
    // One offset per vertex. Up lifts all three by 2, while Stretch moves only vertex 1, by 1
    // along x. The order of adding fixes their indices, 0 and 1, which the tests use.
    const Vec3 up[] = {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}};
    const Vec3 stretch[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    mesh->AddBlendShapeFrame("Up", up);
    mesh->AddBlendShapeFrame("Stretch", stretch);
    go = engine.activeScene()->CreateObject("skin");
    smr = go->AddComponent<SkinnedMeshRenderer>(mesh);
  }
  Engine engine;
  std::shared_ptr<Mesh> mesh;
  GameObject* go = nullptr;
  SkinnedMeshRenderer* smr = nullptr;
};

TEST_F(BlendShapeTest, WeightsMorphPositionsLinearlyAndAddUp) {
  struct Case {
    float up, stretch;
    Vec3 v1;
  };
  // Weights are percentages of the full offset. With Up at 25 and Stretch at 100, vertex 1 goes
  // from (1,0,0) to x = 1 + 1 = 2 and y = 0.25 * 2 = 0.5.
  const Case cases[] = {
      {0, 0, {1, 0, 0}},       {100, 0, {1, 2, 0}}, {50, 0, {1, 1, 0}},
      {25, 100, {2, 0.5f, 0}}, {150, 0, {1, 2, 0}},  // clamped to 100
      {-20, 0, {1, 0, 0}},                           // clamped to 0
  };
  // The same target serves every case, so a bake must start from the base mesh and not add to the
  // previous result.
  Mesh baked;
  for (const Case& c : cases) {
    smr->SetBlendShapeWeight(0, c.up);
    smr->SetBlendShapeWeight(1, c.stretch);
    smr->BakeMesh(baked);
    ASSERT_EQ(baked.vertexCount(), 3);
    ExpectNear(baked.vertices()[1], c.v1);
    EXPECT_EQ(baked.triangles(), mesh->triangles());
  }
  // The shared mesh itself is never changed by a weight.
  ExpectNear(mesh->vertices()[1], Vec3(1, 0, 0));
  // The last case set -20, so reading 0 shows that the clamped weight is what is stored.
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), 0.f);
  EXPECT_EQ(mesh->GetBlendShapeIndex("Stretch"), 1);
}

TEST_F(BlendShapeTest, UnknownShapesAreRefusedWithAnError) {
  LogCapture log;
  // With two shapes, 2 is the first index past the end and -1 the first below the start; each
  // refusal logs exactly one line.
  smr->SetBlendShapeWeight(2, 50);
  smr->SetBlendShapeWeight(-1, 50);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(2), 0.f);
  // One offset for three vertices does not match, so no shape is added and -1 comes back in place
  // of an index.
  const Vec3 wrongLength[] = {{0, 1, 0}};
  EXPECT_EQ(mesh->AddBlendShapeFrame("short", wrongLength), -1);
  EXPECT_EQ(mesh->blendShapeCount(), 2);
}

TEST_F(BlendShapeTest, BoundsGrowWithAppliedShapes) {
  // Nothing is baked here: the renderer's bounds must follow the weight by themselves, rising by
  // Up's full offset of 2.
  float top0 = smr->bounds().max().y;
  smr->SetBlendShapeWeight(0, 100);
  EXPECT_NEAR(smr->bounds().max().y, top0 + 2.f, 1e-5f);
}

}  // namespace
}  // namespace eng
