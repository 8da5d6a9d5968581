// Bodies pushing a surface: listing on contact start and end, the push of the samples inside a
// body (vertical, ahead and behind, clamped, relative to a moving surface), the grid's low edge,
// fixed samples, bodies listed twice or lost, waking, the mesh refresh, and the log texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid_probe.h"
#include "platform/core/log.h"
#include "platform/render/debug_lines.h"
#include "platform/render/mesh.h"
#include "water/rivulo_utils.h"
#include "water_fixture.h"

using eng::LogCapture;
using eng::LogLevel;
using eng::Vec3;

namespace {

// A 10 x 10 surface with spacing 1 whose sub-steps are switched off, so a fixed step shows the
// pushes alone.
class Coupling : public water_test::WaterScene {
 protected:
  void SetUp() override {
    WaterScene::SetUp();
    surface = Surface(10, 10, 9, 9);
    surface->substeps = 0;
  }
  // Lists the body as a contact start would.
  void Touch(water::RivuloInteractor* b) { surface->OnTriggerEnter(ColliderOf(b)); }
  void Move(water::RivuloInteractor* b, Vec3 d) {
    b->transform().SetPosition(b->transform().position() + d);
  }
  float H(int x, int z) const { return surface->GetHeight(x, z); }
  // Every sample other than those listed is still at rest.
  void ExpectRestExcept(std::initializer_list<std::pair<int, int>> moved) {
    for (int x = 0; x < 10; ++x)
      for (int z = 0; z < 10; ++z) {
        bool listed = false;
        for (auto [mx, mz] : moved) listed = listed || (mx == x && mz == z);
        if (!listed) {
          EXPECT_EQ(H(x, z), 0.f) << x << "," << z;
        }
      }
  }
  water::RivuloSurface* surface = nullptr;
};

}  // namespace

TEST_F(Coupling, StraightDownLowersEverySampleInside) {
  water::RivuloInteractor* b = Body(Vec3(4.5f, 0, 4.5f), Vec3(2.5f, 1, 2.5f));
  Touch(b);
  Move(b, Vec3(0, -0.02f, 0));  // 1 unit per second downwards
  surface->FixedUpdate();
  for (auto [x, z] : {std::pair{4, 4}, {4, 5}, {5, 4}, {5, 5}}) EXPECT_NEAR(H(x, z), -0.02f, 1e-6);
  ExpectRestExcept({{4, 4}, {4, 5}, {5, 4}, {5, 5}});
  EXPECT_TRUE(surface->IsAwake());
}

TEST_F(Coupling, SidewaysMotionRaisesAheadAndLowersBehind) {
  struct Case {
    Vec3 step;  // per 0.02 s
    std::pair<int, int> ahead, behind;
    float amount;
  };
  const Case cases[] = {
      {Vec3(0.04f, 0, 0), {5, 4}, {3, 4}, 0.04f},                        // +x at 2/s
      {Vec3(0.04f, 0, -0.04f), {5, 3}, {3, 5}, 0.02f * std::sqrt(8.f)},  // diagonal +x -z
      {Vec3(0, 0, 0.04f), {4, 5}, {4, 3}, 0.04f},                        // +z
  };
  for (const Case& c : cases) {
    SetUp();
    water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));  // covers (4, 4)
    Touch(b);
    Move(b, c.step);
    surface->FixedUpdate();
    EXPECT_EQ(H(4, 4), 0.f);
    EXPECT_NEAR(H(c.ahead.first, c.ahead.second), c.amount, 1e-6);
    EXPECT_NEAR(H(c.behind.first, c.behind.second), -c.amount, 1e-6);
    ExpectRestExcept({c.ahead, c.behind});
  }
}

TEST_F(Coupling, AWideBodyLeavesARidgeAheadAndATroughBehind) {
  water::RivuloInteractor* b = Body(Vec3(4.5f, 0, 4), Vec3(3.5f, 1, 0.5f));  // (3..6, 4)
  Touch(b);
  Move(b, Vec3(0.04f, 0, 0));
  surface->FixedUpdate();
  // Inside, each sample's rise from the one behind it cancels its sink from the one ahead.
  const float expected[10] = {0, 0, -0.04f, -0.04f, 0, 0, 0.04f, 0.04f, 0, 0};
  for (int x = 0; x < 10; ++x) EXPECT_NEAR(H(x, 4), expected[x], 1e-6) << x;
}

TEST_F(Coupling, SpeedIsClampedKeepingItsDirection) {
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  Touch(b);
  surface->interactorSpeedClamp = 100.f;
  // 500 units per second along x since the last measurement, ending where the body is now.
  Move(b, Vec3(-10, 0, 0));
  b->UpdateVelocities();
  Move(b, Vec3(10, 0, 0));
  surface->FixedUpdate();
  EXPECT_NEAR(H(5, 4), 0.02f * 100.f, 1e-4);
  EXPECT_NEAR(H(3, 4), -0.02f * 100.f, 1e-4);
}

TEST_F(Coupling, BodyMovingWithTheSurfacePushesNothing) {
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  Touch(b);
  for (int i = 0; i < 3; ++i) {
    Move(b, Vec3(0.04f, 0.01f, 0));
    surface->transform().SetPosition(surface->transform().position() + Vec3(0.04f, 0.01f, 0));
    surface->FixedUpdate();
  }
  EXPECT_NEAR(surface->linearVelocity().x, 2.f, 1e-4);
  ExpectRestExcept({});
  EXPECT_FALSE(surface->IsAwake());
}

TEST_F(Coupling, LowEdgeOfTheGrid) {
  struct Case {
    float lowX;
    bool columnZeroPushed;
  };
  // A box that starts exactly at x = 0 includes column 0; one that starts just after it does
  // not, although sample (0, z) lies within the inside tolerance of the box.
  for (const Case& c : {Case{0.f, true}, Case{0.01f, false}}) {
    SetUp();
    const float highX = 1.5f;
    water::RivuloInteractor* b =
        Body(Vec3((c.lowX + highX) * 0.5f, 0, 4), Vec3(highX - c.lowX, 1, 0.5f));
    Touch(b);
    Move(b, Vec3(0, -0.02f, 0));
    surface->FixedUpdate();
    EXPECT_EQ(H(0, 4) != 0.f, c.columnZeroPushed) << c.lowX;
    EXPECT_NEAR(H(1, 4), -0.02f, 1e-6);
  }
}

// A long turned body covers columns of well over a hundred samples, which are asked about in
// runs: exactly the samples the collider holds (asked one point at a time) are pushed.
TEST_F(Coupling, LongTurnedBodyPushesExactlyTheSamplesItHolds) {
  const int rx = 8, rz = 150;
  water::RivuloSurface* s = Surface(rx, rz, 7, 149, Vec3(0.25f, 0, -0.5f));
  s->substeps = 0;
  water::RivuloInteractor* b = Body(Vec3(3.7f, 0, 74), Vec3(3, 1, 140));
  b->transform().SetRotation(eng::Euler(0, 1.5f, 0));
  s->OnTriggerEnter(ColliderOf(b));
  Move(b, Vec3(0, -0.02f, 0));
  s->FixedUpdate();
  const eng::Collider& col = ColliderOf(b);
  int pushed = 0, mismatches = 0;
  for (int x = 0; x < rx; ++x)
    for (int z = 0; z < rz; ++z) {
      const bool inside = water::RivuloUtils::IsPointInsideCollider(
          col, s->GetPositionFromSample(x, z, true, false, false));
      const float h = s->GetHeight(x, z);
      mismatches += inside ? !(std::fabs(h + 0.02f) < 1e-6f) : h != 0.f;
      pushed += inside;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(pushed, 3 * 130);  // whole columns longer than a run
  EXPECT_LT(pushed, rx * rz);
}

TEST_F(Coupling, FixedSamplesAreNeitherPushedNorPush) {
  surface->Descriptor->SetFixed(4, 4, true);
  surface->Descriptor->SetFixed(6, 4, true);
  water::RivuloInteractor* b = Body(Vec3(4.5f, 0, 4), Vec3(1.5f, 1, 0.5f));  // (4, 4), (5, 4)
  Touch(b);
  Move(b, Vec3(0.04f, -0.02f, 0));
  surface->FixedUpdate();
  EXPECT_EQ(H(4, 4), 0.f);
  EXPECT_EQ(H(3, 4), 0.f);  // the fixed sample pushed nothing behind it
  EXPECT_NEAR(H(5, 4), -0.02f, 1e-6);
  EXPECT_EQ(H(6, 4), 0.f);  // pushed towards a fixed sample: no effect
}

TEST_F(Coupling, BodyListedTwicePushesTwiceUntilBothContactsEnd) {
  // A physics-driven body reports its own velocity however often it is measured.
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  auto* second = b->gameObject().AddComponent<eng::BoxCollider>();
  second->SetCenter(Vec3(0, 0, 3));
  auto* rb = b->gameObject().AddComponent<eng::Rigidbody>();
  rb->SetUseGravity(false);
  b->UpdateRigidBodyStatus();
  rb->SetVelocity(Vec3(0, -1, 0));
  surface->OnTriggerEnter(*second);  // touches through the second collider
  Touch(b);
  ASSERT_EQ(surface->interactorCount(), 2u);
  EXPECT_EQ(surface->interactorColliderAt(0), &ColliderOf(b));  // sampled through the first
  EXPECT_EQ(surface->interactorColliderAt(1), &ColliderOf(b));
  surface->FixedUpdate();
  EXPECT_NEAR(H(4, 4), -0.04f, 1e-6);
  surface->OnTriggerExit(*second);
  EXPECT_EQ(surface->interactorCount(), 1u);
  surface->FixedUpdate();
  EXPECT_NEAR(H(4, 4), -0.06f, 1e-6);
  surface->OnTriggerExit(ColliderOf(b));
  EXPECT_EQ(surface->interactorCount(), 0u);
}

// A body measured from its transform is measured once per step, however often it is listed:
// both listings push with the velocity of that one measurement.
TEST_F(Coupling, ABodyMeasuredFromItsTransformAndListedTwicePushesTwiceAlike) {
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  Touch(b);
  Touch(b);
  Move(b, Vec3(0, -0.02f, 0));
  surface->FixedUpdate();
  EXPECT_NEAR(H(4, 4), -0.04f, 1e-6);
  ExpectRestExcept({{4, 4}});
}

TEST_F(Coupling, ABodyListedTwiceRidingWithAMovingSurfacePushesNothing) {
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  Touch(b);
  Touch(b);
  for (int i = 0; i < 3; ++i) {
    Move(b, Vec3(0.04f, 0, 0));  // 2 units per second, with the surface
    surface->transform().SetPosition(surface->transform().position() + Vec3(0.04f, 0, 0));
    surface->FixedUpdate();
  }
  ExpectRestExcept({});
  EXPECT_FALSE(surface->IsAwake());
}

// A body at NaN or infinity is left out of the push step with one warning, while the other
// bodies push as usual; once back at a number it pushes again.
TEST_F(Coupling, ABodyWithoutFiniteBoundsIsSkippedWithOneWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (Vec3 bad : {Vec3(nan, 0, 4), Vec3(4, nan, nan), Vec3(inf, 0, 4), Vec3(-inf, 0, -inf)}) {
    SetUp();
    water::RivuloInteractor* lost = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f), "Lost");
    water::RivuloInteractor* good = Body(Vec3(7, 0, 7), Vec3(0.5f, 1, 0.5f), "Good");
    Touch(lost);
    Touch(good);
    LogCapture log;
    lost->transform().SetPosition(bad);
    for (int i = 0; i < 3; ++i) {
      Move(good, Vec3(0, -0.02f, 0));
      surface->FixedUpdate();
    }
    EXPECT_NEAR(H(7, 7), -0.06f, 1e-6);
    ExpectRestExcept({{7, 7}});
    EXPECT_EQ(log.Count("interactor Lost has a position, bounds or velocity that are not finite"),
              1);
    EXPECT_TRUE(log.Contains("interactor Lost", LogLevel::Warning));
    lost->transform().SetPosition(Vec3(4, 0, 4));
    surface->FixedUpdate();
    lost->transform().SetPosition(Vec3(4, -0.02f, 4));
    surface->FixedUpdate();
    EXPECT_NEAR(H(4, 4), -0.02f, 1e-6);
  }
}

// A body far larger than the grid or reaching past its high edges covers the grid and no more.
TEST_F(Coupling, ABodyBeyondTheGridPushesOnlyTheSamplesOnIt) {
  water::RivuloInteractor* b = Body(Vec3(9, 0, 9), Vec3(1e6f, 1, 1e6f));
  Touch(b);
  Move(b, Vec3(0, -0.02f, 0));
  surface->FixedUpdate();
  for (int x = 0; x < 10; ++x)
    for (int z = 0; z < 10; ++z) EXPECT_NEAR(H(x, z), -0.02f, 1e-6) << x << "," << z;
}

// drawInteractionDebugRays queues one line per pushing sample, along its relative velocity.
TEST_F(Coupling, DebugRaysMarkThePushingSamples) {
  water::RivuloInteractor* b = Body(Vec3(4.5f, 0, 4.5f), Vec3(2.5f, 1, 2.5f));
  Touch(b);
  eng::DebugLines::Clear();
  Move(b, Vec3(0, -0.02f, 0));
  surface->FixedUpdate();
  EXPECT_TRUE(eng::DebugLines::Pending().empty());
  surface->drawInteractionDebugRays = true;
  Move(b, Vec3(0, -0.02f, 0));
  surface->FixedUpdate();
  const auto lines = eng::DebugLines::Pending();
  ASSERT_EQ(lines.size(), 4u);
  for (const eng::DebugLine& l : lines) {
    EXPECT_NEAR(l.to.y - l.from.y, -1.f, 1e-4f);
    EXPECT_EQ(l.from.y, 0.f);
  }
  eng::DebugLines::Clear();
}

TEST_F(Coupling, ContactsOfBodiesWithoutInteractorOrNotListedChangeNothing) {
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  eng::GameObject* plain = scene->CreateObject("Plain");
  auto* plainBox = plain->AddComponent<eng::BoxCollider>();
  surface->OnTriggerEnter(*plainBox);
  EXPECT_EQ(surface->interactorCount(), 0u);
  Touch(b);
  water::RivuloInteractor* other = Body(Vec3(2, 0, 2), Vec3(0.5f, 1, 0.5f), "Other");
  surface->OnTriggerExit(ColliderOf(other));  // never listed
  surface->OnTriggerExit(*plainBox);
  ASSERT_EQ(surface->interactorCount(), 1u);
  EXPECT_EQ(surface->interactorAt(0), b);
}

TEST_F(Coupling, LostBodiesAreDroppedBeforeTheNextPush) {
  water::RivuloInteractor* gone = Body(Vec3(2, 0, 2), Vec3(0.5f, 1, 0.5f), "Gone");
  water::RivuloInteractor* off = Body(Vec3(6, 0, 6), Vec3(0.5f, 1, 0.5f), "Off");
  water::RivuloInteractor* stays = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f), "Stays");
  water::RivuloInteractor* bare = Body(Vec3(2, 0, 6), Vec3(0.5f, 1, 0.5f), "Bare");
  Touch(gone);
  Touch(off);
  Touch(stays);
  Touch(bare);
  scene->Destroy(&gone->gameObject());
  off->gameObject().SetActive(false);
  scene->Destroy(&ColliderOf(bare));  // the collider it is sampled through
  engine.Step(1);                     // the destroyed object is freed at the end of the frame
  Move(stays, Vec3(0, -0.02f, 0));
  surface->FixedUpdate();
  ASSERT_EQ(surface->interactorCount(), 1u);
  EXPECT_EQ(surface->interactorAt(0), stays);
  EXPECT_NEAR(H(4, 4), -0.02f, 1e-6);
  EXPECT_EQ(H(6, 6), 0.f);
}

TEST_F(Coupling, SleepingSurfaceWakesAndRunsItsSubstepsInTheSameStep) {
  surface->substeps = 1;
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  Touch(b);
  surface->FixedUpdate();  // not moving: nothing happens
  EXPECT_FALSE(surface->IsAwake());
  ExpectRestExcept({});
  Move(b, Vec3(0, -0.02f, 0));
  surface->FixedUpdate();
  EXPECT_TRUE(surface->IsAwake());
  EXPECT_GT(surface->KineticEnergy(), 0.f);  // the sub-step ran
  EXPECT_NE(H(4, 3), 0.f);                   // and spread the push
}

TEST_F(Coupling, MeshShowsPushesWhileAwakeOnly) {
  surface->substeps = 1;
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f));
  Touch(b);
  Move(b, Vec3(0, -0.2f, 0));  // 10 units per second down, within one step
  engine.Step(1);
  eng::Mesh* m = surface->mesh();
  EXPECT_EQ(m->vertices()[4 + 4 * 10].y, H(4, 4));
  EXPECT_LT(H(4, 4), 0.f);
  surface->OnTriggerExit(ColliderOf(b));
  for (int i = 0; i < 3000 && surface->IsAwake(); ++i) engine.Step(1);
  ASSERT_FALSE(surface->IsAwake());
  const uint64_t version = m->version();
  surface->SetHeight(1, 1, 2.f, false);  // a plain write: not shown while asleep
  engine.Step(2);
  EXPECT_EQ(m->version(), version);
  EXPECT_NE(m->vertices()[1 + 10].y, 2.f);
}

TEST_F(Coupling, LogTexts) {
  water::RivuloInteractor* b = Body(Vec3(4, 0, 4), Vec3(0.5f, 1, 0.5f), "Duck");
  {
    LogCapture quiet;  // information lines only with showLogMessages
    Touch(b);
    surface->OnTriggerExit(ColliderOf(b));
    EXPECT_TRUE(quiet.lines().empty());
  }
  surface->showLogMessages = true;
  LogCapture log;
  Touch(b);
  Touch(b);
  surface->OnTriggerExit(ColliderOf(b));
  const char* expected[] = {
      "Rivulo - Interactor detected: Duck . Interactors detected now : 1",
      "Rivulo - Interactor detected: Duck . Interactors detected now : 2",
      "Rivulo - Stop detecting interactor : Duck . Interactors detected now : 1"};
  ASSERT_EQ(log.lines().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log.lines()[i].text, expected[i]);
    EXPECT_EQ(log.lines()[i].level, LogLevel::Info);
  }
}
