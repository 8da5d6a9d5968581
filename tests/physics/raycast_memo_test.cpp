// RaycastMemo: a remembered ray answers as a fresh cast would after any change that can move what
// it sees (the ray's origin, a surface, its parent, its shape, its layer, a body on its layer),
// and a change elsewhere leaves the world's stamp for that layer alone.
#include <functional>

#include "platform/physics/raycast_memo.h"
#include "tests/physics/physics_fixture.h"

namespace eng::test {
namespace {

// Casts a ray down at one box surface through the memo, applies a change from a table and checks
// that the memo still agrees with a direct Physics::Raycast. The parameterised test asks the memo
// before the change, so that there is an answer to go stale, then compares right after it and
// again after a step. Both casts start from the origin held in the fixture, so moving it moves
// both rays. The last test watches the stamps of two layers directly through QueryVersion.
constexpr int kSurface = 11;
constexpr uint32_t kSurfaceMask = 1u << kSurface;

struct Field {
  GameObject* leg;       // the surface's parent
  BoxCollider* surface;  // top face at y = -0.1 over the origin
  Vec3 origin;           // where the ray is cast from (2 above the point)
};

struct ChangeCase {
  const char* name;
  // Takes the fixture's own Field by reference, so a case can move the ray by editing s.origin; a
  // case may also step the engine itself.
  std::function<void(Engine&, Scene&, Field&)> change;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RaycastMemoTest : public PhysicsTest, public ::testing::WithParamInterface<ChangeCase> {
 protected:
  // With s.origin at y = 0.3 the ray runs from y = 2.3 down to -7.7. The arguments must stay the
  // same as in Fresh, or the two answers would belong to different rays.
  bool Memo(RaycastHit& hit) {
    return memo.Cast(s.origin + Vec3(0, 2, 0), Vec3(0, -1, 0), hit, 10.f, kSurfaceMask);
  }
  bool Fresh(RaycastHit& hit) {
    return Physics::Raycast(s.origin + Vec3(0, 2, 0), Vec3(0, -1, 0), hit, 10.f, kSurfaceMask);
  }
  void ExpectSameAsFresh() {
    RaycastHit a, b;
    a.point = b.point = Vec3(99.f);  // a miss leaves the hit alone in both
    const bool memoHit = Memo(a);
    // An ASSERT in a helper leaves just the helper: on a mismatch the comparisons below are
    // skipped, but the test body goes on.
    ASSERT_EQ(memoHit, Fresh(b));
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(a.collider, b.collider);
  }
  void SetUp() override {
    PhysicsTest::SetUp();
    s.leg = Object("leg", Vec3(0.f, 0.f, 0.f));
    GameObject* surf = scene->CreateObject("surface", &s.leg->transform());
    surf->SetLayer(kSurface);
    // The box is 1 high, so its top is at -0.6 + 0.5 = -0.1, the height the first hit must have.
    surf->transform().SetLocalPosition(Vec3(0.f, -0.6f, 0.f));
    s.surface = surf->AddComponent<BoxCollider>();
    s.surface->SetSize(Vec3(4.f, 1.f, 4.f));
    s.origin = Vec3(0.f, 0.3f, 0.f);
  }
  Field s;
  RaycastMemo memo;
};

TEST_P(RaycastMemoTest, AnswersAsAFreshCastAfterTheChange) {
  RaycastHit hit;
  ASSERT_TRUE(Memo(hit));
  EXPECT_NEAR(hit.point.y, -0.1f, 1e-5f);
  ExpectSameAsFresh();  // asked again unchanged
  GetParam().change(engine, *scene, s);
  ExpectSameAsFresh();
  engine.Step();  // and after a step with the change in place
  ExpectSameAsFresh();
}

// The global trigger switch of queries changes what a ray sees: a trigger on the surface's layer
// is hit with it on and passed through with it off.
TEST_F(RaycastMemoTest, FollowsTheQueriesHitTriggersSwitch) {
  GameObject* go = scene->CreateObject("volume");
  go->SetLayer(kSurface);
  go->transform().SetPosition(Vec3(0.f, 0.6f, 0.f));
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(Vec3(1.f, 0.2f, 1.f));
  box->SetIsTrigger(true);
  engine.Step();
  ASSERT_TRUE(Physics::queriesHitTriggers());
  RaycastHit hit;
  ASSERT_TRUE(Memo(hit));
  EXPECT_NEAR(hit.point.y, 0.7f, 1e-5f);  // the trigger's top
  Physics::SetQueriesHitTriggers(false);
  ExpectSameAsFresh();
  ASSERT_TRUE(Memo(hit));
  EXPECT_NEAR(hit.point.y, -0.1f, 1e-5f);  // through it, onto the surface
  Physics::SetQueriesHitTriggers(true);
  ExpectSameAsFresh();
  ASSERT_TRUE(Memo(hit));
  EXPECT_NEAR(hit.point.y, 0.7f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RaycastMemoTest,
    ::testing::Values(
        ChangeCase{"TheBallMoves", [](Engine&, Scene&, Field& s) { s.origin.y += 0.25f; }},
        ChangeCase{"TheBallMovesOffTheLeg", [](Engine&, Scene&, Field& s) { s.origin.x = 5.f; }},
        ChangeCase{"TheLegMoves",
                   [](Engine&, Scene&, Field& s) {
                     s.leg->transform().SetPosition(Vec3(0.f, 0.4f, 0.f));
                   }},
        ChangeCase{"TheLegTilts",
                   [](Engine&, Scene&, Field& s) {
                     s.leg->transform().SetRotation(Euler(Vec3(0.f, 0.f, 20.f)));
                   }},
        ChangeCase{"TheLegGrows",
                   [](Engine&, Scene&, Field& s) {
                     // Scaling the parent stretches the surface about the leg's origin: centre
                     // -0.6 * 3 = -1.8, half height 1.5, so the top drops from -0.1 to -0.3.
                     s.leg->transform().SetLocalScale(Vec3(1.f, 3.f, 1.f));
                   }},
        ChangeCase{"TheSurfaceIsSwitchedOff",
                   [](Engine&, Scene&, Field& s) { s.surface->gameObject().SetActive(false); }},
        ChangeCase{"TheSurfaceIsDestroyed",
                   [](Engine& engine, Scene&, Field& s) {
                     s.surface->scene().Destroy(&s.surface->gameObject());
                     engine.Step();
                   }},
        ChangeCase{"TheSurfaceChangesLayer",
                   [](Engine&, Scene&, Field& s) { s.surface->gameObject().SetLayer(9); }},
        ChangeCase{"TheSurfaceChangesShape",
                   [](Engine&, Scene&, Field& s) { s.surface->SetSize(Vec3(4.f, 2.f, 4.f)); }},
        ChangeCase{"ANewerSurfaceAppearsAbove",
                   [](Engine&, Scene& scene, Field&) {
                     // This object has the layer but no collider, so it gives the ray nothing to
                     // hit; the box made next has its top at 0.1 + 0.1 = 0.2, above the old
                     // surface.
                     scene.CreateObject("new")->SetLayer(kSurface);
                     GameObject* go = scene.CreateObject("higher");
                     go->SetLayer(kSurface);
                     go->transform().SetPosition(Vec3(0.f, 0.1f, 0.f));
                     go->AddComponent<BoxCollider>()->SetSize(Vec3(1.f, 0.2f, 1.f));
                   }},
        ChangeCase{"ABodyOnTheLayerFallsInTheWay",
                   [](Engine& engine, Scene& scene, Field& s) {
                     GameObject* go = scene.CreateObject("falling");
                     go->SetLayer(kSurface);
                     go->transform().SetPosition(s.origin + Vec3(0.f, 1.2f, 0.f));
                     go->AddComponent<Rigidbody>();
                     go->AddComponent<SphereCollider>()->SetRadius(0.2f);
                     for (int i = 0; i < 10; ++i) engine.Step();
                   }},
        ChangeCase{"AKinematicBodyOnTheLayerIsDrivenUnder",
                   [](Engine& engine, Scene& scene, Field& s) {
                     GameObject* go = scene.CreateObject("driven");
                     go->SetLayer(kSurface);
                     // Starts 3 to the side, clear of the ray at x = 0; the move then puts its
                     // centre at y = 1.1 and its top at 1.3, between the ray's start and the
                     // surface.
                     go->transform().SetPosition(Vec3(3.f, 0.6f, 0.f));
                     auto* rb = go->AddComponent<Rigidbody>();
                     rb->SetIsKinematic(true);
                     go->AddComponent<SphereCollider>()->SetRadius(0.2f);
                     engine.Step();
                     rb->MovePosition(s.origin + Vec3(0.f, 0.8f, 0.f));
                     engine.Step();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, MovingBodiesOnOtherLayersLeaveASurfaceStampAlone) {
  StaticBox("leg", Vec3(0, -0.5f, 0), Vec3(4, 1, 4), kSurface);
  Rigidbody* ball = Ball("ball", Vec3(0, 3, 0), 0.2f, false, 9);
  engine.Step();
  // Both stamps are read after a first step, so that building the scene is not counted as a
  // change.
  const uint64_t before = world().QueryVersion(kSurfaceMask);
  const uint64_t ballsBefore = world().QueryVersion(1u << 9);
  for (int i = 0; i < 10; ++i) engine.Step();
  EXPECT_LT(ball->transform().position().y, 3.f);  // it fell
  EXPECT_EQ(world().QueryVersion(kSurfaceMask), before);
  // Shows that a stamp does react to a moving body; without this the equality above would prove
  // little.
  EXPECT_NE(world().QueryVersion(1u << 9), ballsBefore);
}

}  // namespace
}  // namespace eng::test
