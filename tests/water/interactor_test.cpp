// RivuloInteractor's measurements, RivuloUtils' geometry, and the scene movers.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/debug_lines.h"
#include "tests/water/sample_ship_mover.h"
#include "water/rivulo_go_mover.h"
#include "water/rivulo_utils.h"
#include "water_fixture.h"

using eng::Vec3;
using water::RivuloUtils;
using water_test::WaterScene;

// Bounds takes a centre and half sizes. The turn and shift carry the centre (1, 0, 0) to (10, 0,
// -1) and swap the half sizes 1 and 0.25 between x and z, so x runs over 10 ± 0.25 and z over -1 ±
// 1.
TEST(RivuloUtils, TransformBoundsEnclosesTheTurnedBox) {
  const eng::Bounds b(Vec3(1, 0, 0), Vec3(1, 0.5f, 0.25f));
  // A quarter turn about y, then a shift: x goes to -z, z goes to x.
  const eng::Mat4 m =
      eng::TRS(Vec3(10, 0, 0), glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0)), Vec3(1));
  const eng::Bounds t = RivuloUtils::TransformBounds(b, m);
  EXPECT_NEAR(t.min().x, 9.75f, 1e-5);
  EXPECT_NEAR(t.max().x, 10.25f, 1e-5);
  EXPECT_NEAR(t.min().z, -2.f, 1e-5);
  EXPECT_NEAR(t.max().z, 0.f, 1e-5);
  EXPECT_NEAR(t.extents.y, 0.5f, 1e-6);
  // The identity must return the box bit for bit, hence exact comparisons here and tolerances
  // above.
  const eng::Bounds same = RivuloUtils::TransformBounds(b, eng::Mat4(1.f));
  EXPECT_EQ(same.min(), b.min());
  EXPECT_EQ(same.max(), b.max());
}

TEST(RivuloUtils, VelocityAtPointAndAngularVelocity) {
  EXPECT_EQ(RivuloUtils::VelocityAtPoint(Vec3(1, 0, 0), Vec3(0), Vec3(0, 2, 0), Vec3(0, 0, 1)),
            Vec3(0, 0, -1));  // (0,2,0) x (1,0,0) = (0,0,-2), plus (0,0,1)
  const eng::Quat q0 = eng::Euler(0, 30, 0);
  // The small turn is multiplied from the left, so it is about the world's y axis: 0.01 rad in
  // 0.02 s makes 0.5 rad per second.
  const eng::Quat q1 = glm::angleAxis(0.01f, Vec3(0, 1, 0)) * q0;
  const Vec3 w = RivuloUtils::GetAngularVelocity(q0, q1, 0.02f);
  EXPECT_NEAR(w.x, 0.f, 1e-5);
  EXPECT_NEAR(w.y, 0.5f, 1e-3);
  EXPECT_NEAR(w.z, 0.f, 1e-5);
}

TEST_F(WaterScene, PointInsideColliderUsesTheSquaredDistance) {
  water::RivuloInteractor* b = Body(Vec3(0), Vec3(2, 2, 2));
  const eng::Collider& c = ColliderOf(b);
  EXPECT_TRUE(RivuloUtils::IsPointInsideCollider(c, Vec3(0.5f, 0, 0)));
  EXPECT_TRUE(RivuloUtils::IsPointInsideCollider(c, Vec3(1.03f, 0, 0)));  // 0.0009 < 0.001
  // The box ends at x = 1, so this point is 0.04 away and its squared distance 0.0016 exceeds
  // 0.001. Comparing the plain distance with 0.001 would already refuse the 0.03 above.
  EXPECT_FALSE(RivuloUtils::IsPointInsideCollider(c, Vec3(1.04f, 0, 0)));
}

TEST_F(WaterScene, InteractorMeasuresItsTransform) {
  water::RivuloInteractor* b = Body(Vec3(1, 0, 0), Vec3(1));
  // A move of 0.1 within one fixed step of 0.02 s gives 5 units per second.
  b->transform().SetPosition(Vec3(1.1f, 0, 0));
  b->UpdateVelocities();
  EXPECT_NEAR(b->LinearVelocity().x, 5.f, 1e-4);
  EXPECT_EQ(b->LinearVelocity().y, 0.f);
  b->UpdateVelocities();  // measured again without moving
  // Each measurement becomes the base of the next, so a second call at the same place reads zero.
  EXPECT_EQ(b->LinearVelocity(), Vec3(0));
  EXPECT_EQ(b->CenterOfMass(), Vec3(1.1f, 0, 0));
  // The object has not turned before, so the whole 0.01 rad falls into this one step.
  b->transform().SetRotation(glm::angleAxis(0.01f, Vec3(0, 1, 0)));
  b->UpdateVelocities();
  EXPECT_NEAR(b->AngularVelocity().y, 0.5f, 1e-3);
}

// With showVelocities on, each fixed step queues a red line along the linear velocity and a
// blue one along the angular velocity, from the object's position; off, nothing is queued.
TEST_F(WaterScene, InteractorDrawsItsVelocitiesAsDebugLines) {
  water::RivuloInteractor* b = Body(Vec3(1, 2, 3), Vec3(1));
  eng::DebugLines::Clear();
  engine.Step(1);
  EXPECT_TRUE(eng::DebugLines::Pending().empty());
  b->showVelocities = true;
  // Measuring once here makes the current pose the base, so the FixedUpdate below sees just the
  // move of 0.02.
  b->UpdateVelocities();
  b->transform().SetPosition(Vec3(1.02f, 2, 3));  // 1 unit per second along x
  b->FixedUpdate();
  const auto lines = eng::DebugLines::Pending();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].from, Vec3(1.02f, 2, 3));
  // The line spans one second of motion: from 1.02 at 1 unit per second to 2.02.
  EXPECT_NEAR(lines[0].to.x, 2.02f, 1e-4f);
  EXPECT_EQ(lines[0].color, eng::Color(1, 0, 0, 1));
  EXPECT_EQ(lines[1].from, Vec3(1.02f, 2, 3));
  EXPECT_EQ(lines[1].to, Vec3(1.02f, 2, 3));  // not turning
  EXPECT_EQ(lines[1].color, eng::Color(0, 0, 1, 1));
  // The queue is reached through static calls, not through this scene, so it is emptied again for
  // whatever runs next.
  eng::DebugLines::Clear();
}

TEST_F(WaterScene, InteractorSmoothing) {
  struct Case {
    float dampValue;
    float expected;
  };
  // The expected speeds follow 4 * (1 - dampValue): 0.75 leaves 1, and 1 leaves nothing. A
  // negative value counts as 0; taken as it is, -1 would double the speed to 8.
  for (const Case& c : {Case{0.75f, 1.f}, Case{1.f, 0.f}, Case{0.f, 4.f}, Case{-1.f, 4.f}}) {
    // A new body for each case starts without earlier motion, so no case is smoothed against the
    // one before.
    water::RivuloInteractor* b = Body(Vec3(0), Vec3(1));
    b->speedDampening = true;
    b->speedDampValue = c.dampValue;
    b->transform().SetPosition(Vec3(0.08f, 0, 0));  // 4 units per second
    b->UpdateVelocities();
    EXPECT_NEAR(b->LinearVelocity().x, c.expected, 1e-4) << c.dampValue;
  }
}

TEST_F(WaterScene, InteractorReadsAPhysicsDrivenBody) {
  eng::GameObject* go = scene->CreateObject("Boat");
  go->AddComponent<eng::BoxCollider>();
  auto* rb = go->AddComponent<eng::Rigidbody>();
  rb->SetUseGravity(false);
  // The interactor is added last, when the rigid body is already there, and so reports using it at
  // once.
  auto* b = go->AddComponent<water::RivuloInteractor>();
  EXPECT_TRUE(b->usesRigidBodyNow());
  rb->SetVelocity(Vec3(1, 2, 3));
  rb->SetAngularVelocity(Vec3(0, 1, 0));
  // No physics step runs between these calls and the transform stays put, so velocities measured
  // from positions would read zero. The values set on the rigid body must come through unchanged.
  for (int i = 0; i < 3; ++i) b->UpdateVelocities();  // however often
  EXPECT_NEAR(b->LinearVelocity().x, 1.f, 1e-5);
  EXPECT_NEAR(b->LinearVelocity().z, 3.f, 1e-5);
  EXPECT_NEAR(b->AngularVelocity().y, 1.f, 1e-5);
  EXPECT_EQ(b->CenterOfMass(), rb->worldCenterOfMass());
  rb->SetIsKinematic(true);
  // The interactor's choice between rigid body and transform is brought up to date by this call,
  // after the body has turned kinematic.
  b->UpdateRigidBodyStatus();
  EXPECT_FALSE(b->usesRigidBodyNow());
}

TEST_F(WaterScene, InteractorDisablesNonConvexMeshColliders) {
  eng::GameObject* go = scene->CreateObject("Rock");
  auto* hull = go->AddComponent<eng::MeshCollider>();
  hull->SetConvex(true);
  // This collider keeps its default, which is not convex. Sharing an object with the convex hull
  // shows that the colliders are judged one by one.
  auto* tris = go->AddComponent<eng::MeshCollider>();
  // Capture has to begin before the interactor is added, because adding it is what disables the
  // collider and logs the message.
  eng::LogCapture log;
  go->AddComponent<water::RivuloInteractor>();
  EXPECT_TRUE(hull->enabled());
  EXPECT_FALSE(tris->enabled());
  EXPECT_EQ(log.Count("Rivulo - (Rock) has a mesh collider that is not convex. Mesh colliders are "
                      "slow in contact, but it will slow down any Rivulo surface it touches even "
                      "more. Disabled!"),
            1);
}

TEST_F(WaterScene, MoverSwingsAlongItsAxes) {
  eng::GameObject* go = scene->CreateObject("Buoy");
  auto* m = go->AddComponent<water::RivuloGOMover>();
  m->translationDistance = Vec3(2, 0, 0);
  // With a speed of pi the offset is 2 * sin(pi * t): a quarter period at t = 0.5 gives 2, three
  // quarters at 1.5 give -2.
  m->translationSpeed = Vec3(3.14159265f, 0, 0);
  struct Case {
    double t;
    float x;
  };
  for (const Case& c : {Case{0.0, 0.f}, Case{0.5, 2.f}, Case{1.5, -2.f}}) {
    // Setting the clock by hand instead of stepping shows that the place depends on the time
    // alone. An offset added on each call would end at 0 in the last case, not at -2.
    engine.clock().time = c.t;
    m->FixedUpdate();
    EXPECT_NEAR(go->transform().localPosition().x, c.x, 1e-5) << c.t;
  }
  go->transform().SetRotation(eng::Euler(0, 90, 0));  // the swing turns with the object
  engine.clock().time = 0.5;
  m->FixedUpdate();
  // A quarter turn about y carries local +x to world -z, so the full swing of 2 appears as z = -2.
  // The x of 0 shows that the swing is still taken from the starting place and not from the last
  // one.
  EXPECT_NEAR(go->transform().localPosition().z, -2.f, 1e-5);
  EXPECT_NEAR(go->transform().localPosition().x, 0.f, 1e-5);
}

TEST_F(WaterScene, MoverTurnsAtASteadyRate) {
  eng::GameObject* go = scene->CreateObject("Mill");
  auto* m = go->AddComponent<water::RivuloGOMover>();
  m->movementType = water::RivuloGOMover::MovementType::Rotation;
  m->rotationSpeed = Vec3(0, 90, 0);
  m->FixedUpdate();
  // 90 degrees per second over 0.02 s is 1.8 degrees.
  EXPECT_NEAR(eng::Angle(go->transform().rotation(), eng::Identity()), 1.8f, 1e-3);
  // Counting from 1 includes the call above: 50 steps of 1.8 degrees make 90, with a small
  // tolerance for the rounding that adds up.
  for (int i = 1; i < 50; ++i) m->FixedUpdate();
  EXPECT_NEAR(go->transform().eulerAngles().y, 90.f, 0.05f);
}

TEST_F(WaterScene, MoverWithPhysicsBodyPushesThroughThePhysics) {
  eng::GameObject* go = scene->CreateObject("Raft");
  go->AddComponent<eng::BoxCollider>();
  auto* rb = go->AddComponent<eng::Rigidbody>();
  rb->SetUseGravity(false);
  auto* m = go->AddComponent<water::RivuloGOMover>();
  m->translationDistance = Vec3(2, 0, 0);
  m->translationSpeed = Vec3(1, 0, 0);
  // Ten steps cover only 0.2 s, far less than the half period of about 3.14 s after which the sine
  // changes sign.
  engine.Step(10);  // the force follows sin(t): the body drifts along +x
  EXPECT_GT(rb->velocity().x, 0.f);
  EXPECT_GT(go->transform().position().x, 0.f);
  EXPECT_LT(go->transform().position().x, 2.f);
}

TEST_F(WaterScene, ShipMoverKeysAndLimits) {
  eng::ScriptedInput& keys = engine.System<eng::InputSystem>().Scripted();
  eng::GameObject* go = scene->CreateObject("Ship");
  go->AddComponent<eng::BoxCollider>();
  auto* rb = go->AddComponent<eng::Rigidbody>();
  rb->SetUseGravity(false);
  auto* ship = go->AddComponent<water::SampleShipMover>();
  // Thrust and torque far above their defaults of 1 bring the ship up against its limits within
  // the short run.
  ship->frontThrust = 50.f;
  ship->sideTorque = 50.f;
  keys.SetKey(eng::Key::Up, true);
  keys.SetKey(eng::Key::Down, true);  // up wins over down
  keys.SetKey(eng::Key::Left, true);
  engine.Step(3);
  EXPECT_GT(rb->velocity().z, 0.f);
  EXPECT_LT(rb->angularVelocity().y, 0.f);  // left: about the up axis, negative
  for (int i = 0; i < 60; ++i) engine.Step(1);
  // The mover applies its limits during its own update, so the values read after a whole step get
  // 5 percent of room: up to 6.3 for a limit of 6.
  EXPECT_LE(glm::length(rb->velocity()), 6.f * 1.05f);
  EXPECT_LE(glm::length(rb->angularVelocity()), 6.f * 1.05f);
  // The limit is read anew on each update, so lowering it on a moving ship takes hold in the very
  // next step.
  ship->maxVelocity = 1.f;
  engine.Step(1);
  EXPECT_LE(glm::length(rb->velocity()), 1.f + 0.5f);
}
