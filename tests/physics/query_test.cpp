// Ray casts, box overlaps, nearest points and bounds against real Bullet worlds.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "tests/physics/physics_fixture.h"

namespace eng::test {
namespace {

// A layer mask has one bit per layer, so layer 11 is bit 11.
constexpr uint32_t kLegMask = 1u << 11;

// The surface ray: from 2 above the body, straight down, 10 long, layer 11 only.
bool SurfaceRay(Vec3 body, RaycastHit& hit) {
  // The ray covers heights from body.y + 2 down to body.y - 8; the tests below place their
  // surfaces against those two ends.
  return Physics::Raycast(body + Vec3(0, 2, 0), Vec3(0, -1, 0), 10.f, kLegMask, hit);
}

// One row puts a surface at a height and on a layer, and says whether the ray from a body at the
// origin should find it.
struct SurfaceCase {
  const char* name;
  float top;  // height of the surface's upper face
  int layer;
  bool hits;
};

class SurfaceRayTest : public PhysicsTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceRayTest, SeesOnlyItsLayerWithinItsLength) {
  const SurfaceCase& c = GetParam();
  // The box is 0.2 thick, so its centre sits 0.1 below the wanted upper face: top = -7.9 gives a
  // centre at -8.
  BoxCollider* surface = StaticBox("surface", Vec3(0, c.top - 0.1f, 0), Vec3(4, 0.2f, 4), c.layer);
  RaycastHit hit;
  // ASSERT rather than EXPECT, because after a wrong answer the fields of hit would not be worth
  // comparing.
  ASSERT_EQ(SurfaceRay(Vec3(0, 0, 0), hit), c.hits);
  if (c.hits) {
    EXPECT_EQ(hit.collider, surface);
    EXPECT_NEAR(hit.point.y, c.top, 1e-4f);
    // The ray starts at y = 2, so the distance is the drop to the face: 0.1 for top = 1.9 and 9.9
    // for top = -7.9.
    EXPECT_NEAR(hit.distance, 2.f - c.top, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-5f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
  }
}

// The rows bracket both ends of the ray. A top at -7.9 is 9.9 away and is hit, while -8.1 would
// need 10.1 and is missed. At 2.5 the box spans 2.3 to 2.5, wholly behind a start at 2. The last
// two rows sit in plain reach but on layers outside the mask.
INSTANTIATE_TEST_SUITE_P(Physics, SurfaceRayTest,
                         ::testing::Values(SurfaceCase{"AtBody", 0.f, 11, true},
                                           SurfaceCase{"JustAboveRayStart", 1.9f, 11, true},
                                           SurfaceCase{"NearRayEnd", -7.9f, 11, true},
                                           SurfaceCase{"BeyondRayEnd", -8.1f, 11, false},
                                           SurfaceCase{"AboveRayStart", 2.5f, 11, false},
                                           SurfaceCase{"OtherLayer", 0.f, 9, false},
                                           SurfaceCase{"LayerZero", 0.f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RayPassesThroughOtherLayersToTheSurfaceBelow) {
  // This box's top is at y = 1, between the ray start and the leg surface at y = 0, so it would be
  // hit first if its layer counted.
  StaticBox("ball", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), 9);
  BoxCollider* leg = StaticBox("leg", Vec3(0, -0.5f, 0), Vec3(4, 1, 4), 11);
  RaycastHit hit;
  ASSERT_TRUE(SurfaceRay(Vec3(0, 0, 0), hit));
  EXPECT_EQ(hit.collider, leg);
  EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);
  // With every layer in the mask the nearer box wins.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 2, 0), Vec3(0, -1, 0), 10.f, Physics::kAllLayers, hit));
  // The same ray with a full mask meets this box after 1 unit, before the leg at 2.
  EXPECT_EQ(hit.collider->gameObject().name(), "ball");
}

TEST_F(PhysicsTest, RayReportsTheSlopeNormalAndNormalisesDirection) {
  BoxCollider* slope = StaticBox("slope", Vec3(0, 0, 0), Vec3(6, 0.2f, 6), 11);
  slope->transform().SetRotation(Euler(30, 0, 0));
  RaycastHit hit;
  // The direction has length 5 on purpose: if it were not normalised, the distance checked below
  // or the reach of the ray would be out by that factor.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 2, 0), Vec3(0, -5, 0), 10.f, kLegMask, hit));
  // The expected normal is the box's local up turned by the same rotation.
  Vec3 n = Euler(30, 0, 0) * Vec3(0, 1, 0);
  EXPECT_NEAR(hit.normal.x, n.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, n.y, 1e-4f);
  EXPECT_NEAR(hit.normal.z, n.z, 1e-4f);
  // The upper face lies 0.1 from the centre along the normal, which makes 0.1 / cos 30 = 0.1155
  // along the vertical ray, so the distance is about 1.8845.
  EXPECT_NEAR(hit.distance, 2.f - 0.1f / std::cos(30.f * kDeg2Rad), 1e-3f);
}

TEST_F(PhysicsTest, DegenerateRaysHitNothing) {
  // The top of this box is at y = 2, 3 below the ray start, so a normal ray of length 10 would hit
  // it. Each miss below therefore comes from its one degenerate argument: zero direction, zero
  // length, negative length or empty mask.
  StaticBox("box", Vec3(0, 0, 0), Vec3(4, 4, 4));
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, 0, 0), 10.f, Physics::kAllLayers, hit));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 0.f, Physics::kAllLayers, hit));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), -1.f, Physics::kAllLayers, hit));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10.f, 0u, hit));
  // An unbounded ray still finds it.
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
}

// mode is what the query itself asks for and global is the engine-wide setting, which should count
// only under UseGlobal.
struct TriggerQueryCase {
  const char* name;
  QueryTriggerInteraction mode;
  bool global;
  bool hits;
};

class TriggerQueryTest : public PhysicsTest,
                         public ::testing::WithParamInterface<TriggerQueryCase> {};

TEST_P(TriggerQueryTest, TriggersCountAsTheSettingSays) {
  const TriggerQueryCase& c = GetParam();
  // The fixture sets this back to true in TearDown, so the false rows do not affect later tests.
  Physics::SetQueriesHitTriggers(c.global);
  StaticBox("volume", Vec3(0, 0, 0), Vec3(2, 2, 2), 0, true);
  RaycastHit hit;
  EXPECT_EQ(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10.f, Physics::kAllLayers, hit, c.mode),
            c.hits);
  std::vector<Collider*> found;
  // The ray and the overlap must agree on the same trigger. The overlap box lies wholly inside the
  // volume, so its count is 1 or 0 by the setting alone.
  EXPECT_EQ(
      Physics::OverlapBox(Vec3(0), Vec3(0.5f), Identity(), Physics::kAllLayers, found, c.mode),
      c.hits ? 1 : 0);
}

// The Collide and Ignore rows set the global flag to the opposite value, so they pass only if the
// explicit mode overrides it.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerQueryTest,
    ::testing::Values(TriggerQueryCase{"Collide", QueryTriggerInteraction::Collide, false, true},
                      TriggerQueryCase{"Ignore", QueryTriggerInteraction::Ignore, true, false},
                      TriggerQueryCase{"GlobalOn", QueryTriggerInteraction::UseGlobal, true, true},
                      TriggerQueryCase{"GlobalOff", QueryTriggerInteraction::UseGlobal, false,
                                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// One box goes through a chain of changes, each building on the state left by the one before, so
// the steps cannot be reordered without new expected heights.
TEST_F(PhysicsTest, QueriesFollowMovedDisabledAndScaledColliders) {
  BoxCollider* box = StaticBox("box", Vec3(0, 0, 0), Vec3(1, 1, 1), 11);
  RaycastHit hit;
  ASSERT_TRUE(SurfaceRay(Vec3(0, 0, 0), hit));
  // Moving a static collider's transform moves it (pushed at the next step or sync).
  box->transform().SetPosition(Vec3(5, 0, 0));
  // Stepping pushes the new transform to the physics world; the ray at the old place must then
  // miss and the one at x = 5 must hit.
  engine.Step();
  EXPECT_FALSE(SurfaceRay(Vec3(0, 0, 0), hit));
  ASSERT_TRUE(SurfaceRay(Vec3(5, 0, 0), hit));
  box->transform().SetPosition(Vec3(5, -1, 0));
  // The other way to push a transform, with no step taken.
  Physics::SyncTransforms();
  ASSERT_TRUE(SurfaceRay(Vec3(5, 0, 0), hit));
  // The centre is at -1 and the half height is 0.5, so the top is at -0.5.
  EXPECT_NEAR(hit.point.y, -0.5f, 1e-4f);
  // Scale set after the collider joined, as templates do.
  box->transform().SetLocalScale(Vec3(1, 4, 1));
  engine.Step();
  ASSERT_TRUE(SurfaceRay(Vec3(5, 0, 0), hit));
  // The scale of 4 makes the half height 2, so the top rises to -1 + 2 = 1, still below the ray
  // start at 2.
  EXPECT_NEAR(hit.point.y, 1.f, 1e-4f);
  // Disabling and enabling, unlike the moves above, must show in the very next query, with no step
  // or sync between. Deactivating the whole object below is held to the same rule.
  box->SetEnabled(false);
  EXPECT_FALSE(SurfaceRay(Vec3(5, 0, 0), hit));
  box->SetEnabled(true);
  EXPECT_TRUE(SurfaceRay(Vec3(5, 0, 0), hit));
  box->gameObject().SetActive(false);
  EXPECT_FALSE(SurfaceRay(Vec3(5, 0, 0), hit));
}

// Out of the world a collider and a body keep no Bullet state: what changes meanwhile (size,
// parent body, kind) is what they join with, and their handles answer as out of the world.
TEST_F(PhysicsTest, ChangesWhileOutOfTheWorldAreWhatTheyJoinWith) {
  BoxCollider* box = StaticBox("box", Vec3(0, 0, 0), Vec3(1, 1, 1), 11);
  RaycastHit hit;
  ASSERT_TRUE(SurfaceRay(Vec3(0, 0, 0), hit));
  box->SetEnabled(false);
  EXPECT_FALSE(box->inWorld());
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // Resized while disabled: once it joins, its top should be at 3 / 2 = 1.5 instead of 0.5.
  box->SetSize(Vec3(1, 3, 1));
  auto* rb = box->gameObject().AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  EXPECT_TRUE(rb->inWorld());
  // The body is in the world by now, yet the count stays 0, because the one collider of the scene
  // is still disabled.
  EXPECT_EQ(world().colliderCount(), 0u);
  box->SetEnabled(true);
  // Joining is when the collider finds the body that was added while it was out.
  EXPECT_EQ(box->attachedRigidbody(), rb);
  ASSERT_TRUE(SurfaceRay(Vec3(0, 0, 0), hit));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
  EXPECT_EQ(hit.rigidbody(), rb);
  // Taking the body out must not take its collider along: the box stays in the world without a
  // body, and the ray below still hits it at 1.5 but reports no rigidbody.
  rb->SetEnabled(false);
  EXPECT_FALSE(rb->inWorld());
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_TRUE(box->inWorld());
  rb->SetIsKinematic(false);  // out of the world: nothing to rebuild until it joins
  rb->SetMass(2.f);
  // With the body out of the world, its position has to agree with the transform.
  EXPECT_EQ(rb->position(), box->transform().position());
  ASSERT_TRUE(SurfaceRay(Vec3(0, 0, 0), hit));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
  EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(PhysicsTest, RayHitsBodiesAndTheirChildColliders) {
  GameObject* parent = Object("body", Vec3(0, 0, 0), 11);
  auto* rb = parent->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* child = scene->CreateObject("child", &parent->transform());
  child->SetLayer(11);
  // The parent is at the origin and unturned, so the child lies at world x = 3.
  child->transform().SetLocalPosition(Vec3(3, 0, 0));
  auto* sphere = child->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(SurfaceRay(Vec3(3, 0, 0), hit));
  EXPECT_EQ(hit.collider, sphere);
  // The hit names the child's collider but the parent's body: a collider belongs to a body found
  // further up the hierarchy.
  EXPECT_EQ(hit.rigidbody(), rb);
  // The default sphere radius is 0.5, so its top is at y = 0.5.
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
  // The parent has a body but no collider of its own, and the sphere spans x from 2.5 to 3.5, so
  // nothing is under x = 0.
  EXPECT_FALSE(SurfaceRay(Vec3(0, 0, 0), hit));
}

TEST_F(PhysicsTest, RayHitsANonConvexMeshSurface) {
  GameObject* leg = Object("leg", Vec3(0, -1, 0), 11);
  auto* mesh = leg->AddComponent<MeshCollider>();
  // The grid reaches 2 from its centre in x and z, in cells of 0.5, at the object's height of -1.
  mesh->SetSharedMesh(GridMesh(8, 4.f));
  RaycastHit hit;
  // This point falls inside a triangle, clear of the grid lines and of the cell diagonal, so the
  // result does not hang on how a shared edge is treated.
  ASSERT_TRUE(SurfaceRay(Vec3(0.3f, 0, -0.7f), hit));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.point.y, -1.f, 1e-4f);
  EXPECT_FALSE(SurfaceRay(Vec3(2.5f, 0, 0), hit));  // beyond the mesh's edge
}

// expected lists object names in the order the query should return them.
struct OverlapCase {
  const char* name;
  uint32_t mask;
  QueryTriggerInteraction triggers;
  std::vector<std::string> expected;
};

class OverlapBoxTest : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapBoxTest, FindsCollidersOnItsMask) {
  const OverlapCase& c = GetParam();
  StaticBox("a", Vec3(0, 0, 0), Vec3(1, 1, 1), 3);
  StaticBox("trigger", Vec3(2, 0, 0), Vec3(1, 1, 1), 3, true);
  StaticBox("b", Vec3(4, 0, 0), Vec3(1, 1, 1), 4);
  Ball("ball", Vec3(-2, 0, 0), 0.5f, true, 4);
  StaticBox("far", Vec3(0, 5, 0), Vec3(1, 1, 1), 3);
  std::vector<Collider*> found;
  // The second vector holds half extents: the query spans x from -2.2 to 4.2 and y from -0.5 to
  // 0.5. It cuts into "b" (3.5 to 4.5) and the ball (-2.5 to -1.5), whereas "far" starts at y =
  // 4.5 and stays out on any mask.
  int n = Physics::OverlapBox(Vec3(1, 0, 0), Vec3(3.2f, 0.5f, 0.5f), Identity(), c.mask, found,
                              c.triggers);
  std::vector<std::string> names;
  for (Collider* col : found) names.push_back(col->gameObject().name());
  EXPECT_EQ(n, static_cast<int>(found.size()));
  // Comparing vectors checks order too: results must come in the order the objects were created
  // above.
  EXPECT_EQ(names, c.expected);
}

// The "All" row ignores triggers, so it lacks "trigger" although the mask admits its layer. "None"
// asks for layer 5, which is empty.
INSTANTIATE_TEST_SUITE_P(
    Physics, OverlapBoxTest,
    ::testing::Values(
        OverlapCase{
            "Layer3WithTriggers", 1u << 3, QueryTriggerInteraction::Collide, {"a", "trigger"}},
        OverlapCase{"Layer3NoTriggers", 1u << 3, QueryTriggerInteraction::Ignore, {"a"}},
        OverlapCase{"Layer4", 1u << 4, QueryTriggerInteraction::Collide, {"b", "ball"}},
        OverlapCase{
            "All", Physics::kAllLayers, QueryTriggerInteraction::Ignore, {"a", "b", "ball"}},
        OverlapCase{"None", 1u << 5, QueryTriggerInteraction::Collide, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The query is a thin bar reaching 3 from the origin along its long axis. Both targets begin at
// 2.5, one along X and one along Z, so its rotation decides which one it touches.
TEST_F(PhysicsTest, OverlapBoxIsOriented) {
  StaticBox("side", Vec3(3, 0, 0), Vec3(1, 1, 1));
  StaticBox("ahead", Vec3(0, 0, 3), Vec3(1, 1, 1));
  std::vector<Collider*> found;
  ASSERT_EQ(
      Physics::OverlapBox(Vec3(0), Vec3(3, 0.2f, 0.2f), Identity(), Physics::kAllLayers, found), 1);
  EXPECT_EQ(found[0]->gameObject().name(), "side");
  ASSERT_EQ(Physics::OverlapBox(Vec3(0), Vec3(3, 0.2f, 0.2f), Euler(0, 90, 0), Physics::kAllLayers,
                                found),
            1);
  // The same vector was used for the first query, so this also checks that old results are
  // replaced rather than added to.
  EXPECT_EQ(found[0]->gameObject().name(), "ahead");
}

// A row whose query equals its expected point is an inside case, and the test then demands exact
// equality.
struct NearestCase {
  const char* name;
  int shape;  // 0 box, 1 sphere, 2 capsule, 3 convex mesh
  Vec3 position;
  Vec3 eulers;
  Vec3 scale;
  Vec3 query;
  Vec3 expected;
};

class NearestPointTest : public PhysicsTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(NearestPointTest, InsideGivesThePointOutsideTheSurface) {
  const NearestCase& c = GetParam();
  GameObject* go = Object("shape", c.position);
  go->transform().SetRotation(Euler(c.eulers));
  go->transform().SetLocalScale(c.scale);
  Collider* col = nullptr;
  switch (c.shape) {
    case 0:
      col = go->AddComponent<BoxCollider>();
      break;  // unit box
    case 1:
      col = go->AddComponent<SphereCollider>();
      break;  // radius 0.5
    case 2:
      col = go->AddComponent<CapsuleCollider>();
      break;  // radius 0.5, height 2, along Y
    default: {
      auto* m = go->AddComponent<MeshCollider>();
      // A cube of half size 0.5 matches the default box, so the box and mesh rows can expect the
      // same points.
      m->SetSharedMesh(CubeMesh(0.5f));
      m->SetConvex(true);
      col = m;
    }
  }
  Vec3 p = col->ClosestPoint(c.query);
  EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
  EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
  EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
  // The tolerance above would accept a point that had drifted a little; an inside point must come
  // back unchanged.
  if (c.query == c.expected) {
    EXPECT_EQ(p, c.query);  // exactly the point itself when inside
  }
}

// The corner distance of a square of half size 1: a cube of edge 2 turned 45 degrees about Y
// reaches this far along X.
const float kR2 = std::sqrt(2.f);

// Scale acts on the unit shapes: at scale 2 the box and mesh have half size 1 and the sphere
// radius 1. In "BoxFace" the box spans x from 0.5 to 1.5, so a query at x = 4 lands on 1.5 and
// keeps its y of 0.2. In "CapsuleTurned" a 90 degree turn about Z lays the long axis along X,
// putting its end at x = 1.
INSTANTIATE_TEST_SUITE_P(
    Physics, NearestPointTest,
    ::testing::Values(
        NearestCase{"BoxInside", 0, Vec3(1, 0, 0), Vec3(0), Vec3(1), Vec3(1.2f, 0.1f, -0.3f),
                    Vec3(1.2f, 0.1f, -0.3f)},
        NearestCase{"BoxFace", 0, Vec3(1, 0, 0), Vec3(0), Vec3(1), Vec3(4, 0.2f, 0),
                    Vec3(1.5f, 0.2f, 0)},
        NearestCase{"BoxCorner", 0, Vec3(0), Vec3(0), Vec3(2), Vec3(3, 3, 3), Vec3(1, 1, 1)},
        NearestCase{"BoxRotated", 0, Vec3(0), Vec3(0, 45, 0), Vec3(2), Vec3(3, 0, 0),
                    Vec3(kR2, 0, 0)},
        NearestCase{"SphereInside", 1, Vec3(0, 1, 0), Vec3(0), Vec3(2), Vec3(0.5f, 1.2f, 0),
                    Vec3(0.5f, 1.2f, 0)},
        NearestCase{"SphereOutside", 1, Vec3(0, 1, 0), Vec3(0), Vec3(2), Vec3(0, 1, 5),
                    Vec3(0, 1, 1)},
        NearestCase{"CapsuleInside", 2, Vec3(0), Vec3(0), Vec3(1), Vec3(0, 0.9f, 0.1f),
                    Vec3(0, 0.9f, 0.1f)},
        NearestCase{"CapsuleCap", 2, Vec3(0), Vec3(0), Vec3(1), Vec3(0, 5, 0), Vec3(0, 1, 0)},
        NearestCase{"CapsuleSide", 2, Vec3(0), Vec3(0), Vec3(1), Vec3(2, 0.2f, 0),
                    Vec3(0.5f, 0.2f, 0)},
        NearestCase{"CapsuleTurned", 2, Vec3(0), Vec3(0, 0, 90), Vec3(1), Vec3(5, 0, 0),
                    Vec3(1, 0, 0)},
        NearestCase{"MeshInside", 3, Vec3(0, 0, 2), Vec3(0), Vec3(2), Vec3(0.9f, -0.5f, 2.3f),
                    Vec3(0.9f, -0.5f, 2.3f)},
        NearestCase{"MeshFace", 3, Vec3(0, 0, 2), Vec3(0), Vec3(2), Vec3(0.3f, 4, 2),
                    Vec3(0.3f, 1, 2)},
        NearestCase{"MeshEdge", 3, Vec3(0), Vec3(0), Vec3(2), Vec3(3, 3, 0.5f), Vec3(1, 1, 0.5f)},
        NearestCase{"MeshRotated", 3, Vec3(0), Vec3(0, 45, 0), Vec3(2), Vec3(3, 0, 0),
                    Vec3(kR2, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// The batch query against one placement gives every point exactly as one query at a time:
// shapes turned, scaled and off centre, with points inside, on faces and far off.
TEST_F(PhysicsTest, ClosestPointsBatchMatchesSingleQueries) {
  // A moved and turned parent makes the shapes' local and world placements differ.
  GameObject* parent = Object("parent", Vec3(0.5f, -1, 2));
  parent->transform().SetRotation(Euler(10, 0, 5));
  for (int shape = 0; shape < 4; ++shape) {
    // Adds the shape number to any failure message inside the loop.
    SCOPED_TRACE(shape);
    GameObject* go = Object("shape", Vec3(1.25f, 0.5f, -0.75f));
    go->transform().SetParent(&parent->transform());
    go->transform().SetRotation(Euler(20, 35, -15));
    // The scale is uneven so that a mixed-up axis shows.
    go->transform().SetLocalScale(Vec3(1.5f, 0.8f, 2.2f));
    Collider* col = nullptr;
    switch (shape) {
      case 0: {
        auto* b = go->AddComponent<BoxCollider>();
        b->SetCenter(Vec3(0.2f, -0.1f, 0.3f));
        b->SetSize(Vec3(2, 1, 3));
        col = b;
        break;
      }
      case 1:
        col = go->AddComponent<SphereCollider>();
        break;
      case 2:
        col = go->AddComponent<CapsuleCollider>();
        break;
      default: {
        auto* m = go->AddComponent<MeshCollider>();
        m->SetSharedMesh(CubeMesh(0.5f));
        m->SetConvex(true);
        col = m;
      }
    }
    // A lattice around the shape's origin, reaching well outside it.
    const Vec3 origin = go->transform().position();
    std::vector<Vec3> points;
    // 13 by 13 points, 169 in all, on a slanted sheet: y follows i + k and runs from -0.84 to
    // 0.84, x reaches 1.86 and z 1.62 to either side.
    for (int i = -6; i <= 6; ++i)
      for (int k = -6; k <= 6; ++k)
        points.push_back(origin + Vec3(0.31f * static_cast<float>(i),
                                       0.07f * static_cast<float>(i + k),
                                       0.27f * static_cast<float>(k)));
    // ClosestPoints gets bare pointers and a count, so the output must already have room for that
    // many points.
    std::vector<Vec3> batch(points.size());
    col->ClosestPoints(col->pose(), points.data(), batch.data(), points.size());
    size_t inside = 0, mismatches = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec3 one = col->ClosestPoint(points[i]);
      // An inside point is returned as it was given, so exact equality serves as the inside test.
      inside += one == points[i];
      // A bitwise comparison, stricter than ==: even 0 and -0 would count as different. Mismatches
      // are summed so that a broken shape gives one failure, not up to 169.
      mismatches += std::memcmp(&one, &batch[i], sizeof one) != 0;
    }
    EXPECT_EQ(mismatches, 0u);
    // Together the two checks make sure that points both inside and outside were compared, so the
    // match above covers both outcomes.
    EXPECT_GT(inside, 0u);  // the table reaches inside the shape too
    EXPECT_LT(inside, points.size());
    // go and col must not be used past this point; the next round builds a new shape under the
    // same parent.
    scene->Destroy(go);
    engine.Step(1);
  }
}

// center and size belong to the collider, scale and eulers to its transform, and the expected
// values are in world space with extents as half sizes.
struct BoundsCase {
  const char* name;
  Vec3 eulers;
  Vec3 center, size, scale;
  Vec3 expectedCenter, expectedExtents;
};

class BoundsTest : public PhysicsTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(BoundsTest, BoxBoundsEncloseTheTurnedBox) {
  const BoundsCase& c = GetParam();
  // Off the origin, so a bound that ignored the position would fail.
  GameObject* go = Object("box", Vec3(1, 2, 3));
  go->transform().SetRotation(Euler(c.eulers));
  go->transform().SetLocalScale(c.scale);
  auto* box = go->AddComponent<BoxCollider>();
  box->SetCenter(c.center);
  box->SetSize(c.size);
  Bounds b = box->bounds();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.center[i], c.expectedCenter[i], 1e-5f) << i;
    EXPECT_NEAR(b.extents[i], c.expectedExtents[i], 1e-5f) << i;
  }
}

// "QuarterTurnZ" swaps the x and y extents. "EighthTurnY" widens a half size of 1 to cos 45 + sin
// 45 = 1.414 in x and z. In "OffsetScaledTurned" the local centre (1, 0, 0) is scaled to (2, 0,
// 0), turned to (0, 0, -2) and added to (1, 2, 3), giving (1, 2, 1).
INSTANTIATE_TEST_SUITE_P(
    Physics, BoundsTest,
    ::testing::Values(BoundsCase{"Plain", Vec3(0), Vec3(0), Vec3(2, 1, 1), Vec3(1), Vec3(1, 2, 3),
                                 Vec3(1, 0.5f, 0.5f)},
                      BoundsCase{"QuarterTurnZ", Vec3(0, 0, 90), Vec3(0), Vec3(2, 1, 1), Vec3(1),
                                 Vec3(1, 2, 3), Vec3(0.5f, 1, 0.5f)},
                      BoundsCase{"EighthTurnY", Vec3(0, 45, 0), Vec3(0), Vec3(2, 2, 2), Vec3(1),
                                 Vec3(1, 2, 3), Vec3(kR2, 1, kR2)},
                      BoundsCase{"OffsetScaledTurned", Vec3(0, 90, 0), Vec3(1, 0, 0), Vec3(1, 1, 1),
                                 Vec3(2, 1, 1), Vec3(1, 2, 1), Vec3(0.5f, 0.5f, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SphereAndMeshBounds) {
  GameObject* s = Object("s", Vec3(0, 1, 0));
  s->transform().SetLocalScale(Vec3(1, 3, 2));
  Bounds sb = s->AddComponent<SphereCollider>()->bounds();
  EXPECT_EQ(sb.center, Vec3(0, 1, 0));
  // A sphere stays round under uneven scale and takes the largest axis: 0.5 * 3 = 1.5 in all three
  // directions.
  EXPECT_EQ(sb.extents, Vec3(1.5f));
  GameObject* m = Object("m", Vec3(0, 0, 0));
  m->transform().SetRotation(Euler(0, 0, 90));
  auto* mc = m->AddComponent<MeshCollider>();
  mc->SetSharedMesh(GridMesh(2, 4.f));
  Bounds mb = mc->bounds();
  // The flat grid, 2 to either side in x and z, stands upright after the turn about Z: its x
  // extent moves to y, and no thickness is added in x.
  EXPECT_NEAR(mb.extents.x, 0.f, 1e-5f);
  EXPECT_NEAR(mb.extents.y, 2.f, 1e-5f);
  EXPECT_NEAR(mb.extents.z, 2.f, 1e-5f);
}

TEST_F(PhysicsTest, MeshWithBrokenIndicesKeepsItsGoodTriangles) {
  // Created before the mesh, so that it is listening when the bad indices are reported.
  LogCapture log;
  auto mesh = std::make_shared<CollisionMesh>(
      std::vector<Vec3>{Vec3(-1, 0, -1), Vec3(-1, 0, 1), Vec3(1, 0, -1)},
      std::vector<uint32_t>{0, 1, 2, 0, 1, 9, 2});
  EXPECT_EQ(mesh->triangles().size(), 3u);
  // Of the seven indices the first three form a good triangle. The next three go because 9 is out
  // of range for three vertices, and the last is a leftover that completes no triangle: 3 + 1 = 4.
  EXPECT_TRUE(log.Contains("dropped 4", LogLevel::Error));
  GameObject* go = Object("tri", Vec3(0), 11);
  go->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
  RaycastHit hit;
  // The surviving triangle fills the half of the square where x + z < 0, and (-0.5, -0.5) is well
  // inside it.
  EXPECT_TRUE(SurfaceRay(Vec3(-0.5f, 0, -0.5f), hit));
}

}  // namespace
}  // namespace eng::test
