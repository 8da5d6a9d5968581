// Rigid bodies stepped by real Bullet: driven bodies pushing free ones, continuous detection,
// drag, forces, centre of mass, kinematic switching and determinism.
#include <cmath>

#include "platform/core/log.h"

#include "tests/physics/physics_fixture.h"

namespace eng::test {
namespace {

// Most tests here build a small scene, let engine.Step run it through real fixed steps, and
// compare the body, its transform or a ray with a value worked out by hand. Forces and moves that
// must last are requested from FixedUpdate in a component, while a test's own calls fall between
// steps. Gravity is a global setting, and tests that need an exact path or speed set it to zero
// before stepping. The parameterised fixtures run one body over a table of cases, and the closing
// determinism test builds its own engines instead of using the fixture.
class RigidbodyTest : public PhysicsTest {};

struct Driver : Component {
  Vec3 velocity{0.f};
  void FixedUpdate() {
    auto* rb = GetComponent<Rigidbody>();
    // The target is built from the body's own position, so successive steps add up: at 1 unit per
    // second each adds 0.02, and 150 steps add 3.
    rb->MovePosition(rb->position() + velocity * Time::fixedDeltaTime());
  }
};

// A move request has no speed limit. The gap here is about 0.78 units, and body and transform must
// both land on the target to the bit.
TEST_F(RigidbodyTest, MoveRequestsCloseTheGapWithinOneStep) {
  Rigidbody* rb = Ball("razor", Vec3(0, 0.66f, 0), 0.2f, true);
  engine.Step();
  Vec3 target(0.1f, 0.f, 0.4f);
  Quat turn = Euler(0, 30, 0);
  rb->MovePosition(target);
  rb->MoveRotation(turn);
  EXPECT_EQ(rb->position(), Vec3(0, 0.66f, 0));  // not before the step
  engine.Step();
  EXPECT_EQ(rb->position(), target);
  EXPECT_EQ(rb->transform().position(), target);
  EXPECT_EQ(rb->rotation(), turn);
  EXPECT_EQ(rb->transform().rotation(), turn);
  engine.Step(5);  // no request: it stays
  EXPECT_EQ(rb->transform().position(), target);
}

TEST_F(RigidbodyTest, DrivenBoxPushesFreeSpheresAndLeavesFrozenOnes) {
  StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  GameObject* razor = Object("razor", Vec3(0, 0.3f, -1));
  auto* rb = razor->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  // Centred at y = 0.3 and 0.6 high, the box just reaches the ground, and its width of 3 covers
  // both columns of balls at x = -0.7 and 0.7.
  razor->AddComponent<BoxCollider>()->SetSize(Vec3(3, 0.6f, 0.4f));
  razor->AddComponent<Driver>()->velocity = Vec3(0, 0, 1);
  std::vector<Rigidbody*> free, frozen;
  for (int i = 0; i < 3; ++i) {
    // Rows start at z = 0.5, 1 and 1.5. The box's front face ends at 2 + 0.2 = 2.2, so it sweeps
    // through every starting place.
    float z = 0.5f + 0.5f * static_cast<float>(i);
    free.push_back(Ball("free", Vec3(-0.7f, 0.2f, z), 0.2f));
    free.back()->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    frozen.push_back(Ball("frozen", Vec3(0.7f, 0.2f, z), 0.2f, true));
  }
  engine.Step(150);  // the box travels 3 units
  EXPECT_NEAR(razor->transform().position().z, 2.f, 1e-4f);
  for (int i = 0; i < 3; ++i) {
    float z = 0.5f + 0.5f * static_cast<float>(i);
    EXPECT_GT(free[static_cast<size_t>(i)]->position().z, 2.1f) << i;  // ahead of the box face
    // Compared exactly, because contact with the moving box must not shift a kinematic body even
    // slightly.
    EXPECT_EQ(frozen[static_cast<size_t>(i)]->position(), Vec3(0.7f, 0.2f, z)) << i;
  }
}

// One row per detection mode; stopped says whether the ball should still be in front of the wall
// at the end.
struct CcdCase {
  const char* name;
  CollisionDetectionMode mode;
  bool stopped;
};

class CcdTest : public PhysicsTest, public ::testing::WithParamInterface<CcdCase> {};

TEST_P(CcdTest, FastSmallSphereAgainstAThinWall) {
  Physics::SetGravity(Vec3(0));
  // The wall spans z = 0.99 to 1.01. The ball, 0.1 across, would stand at 0, 3, 6 and so on after
  // each step, so no end position overlaps the wall and only a swept test can notice it.
  StaticBox("wall", Vec3(0, 0, 1), Vec3(4, 4, 0.02f));
  Rigidbody* ball = Ball("ball", Vec3(0, 0, 0), 0.05f);
  ball->SetCollisionDetectionMode(GetParam().mode);
  ball->SetVelocity(Vec3(0, 0, 150));  // 3 units per step
  engine.Step(10);
  // The comparison works both ways: the Discrete row fails if the ball is stopped, just as the
  // other two fail if it gets through.
  EXPECT_EQ(ball->position().z < 1.f, GetParam().stopped) << ball->position().z;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, CcdTest,
    ::testing::Values(CcdCase{"Discrete", CollisionDetectionMode::Discrete, false},
                      CcdCase{"Continuous", CollisionDetectionMode::Continuous, true},
                      CcdCase{"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic,
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, AngularDragIsKeptExactlyAndAnimatable) {
  Rigidbody* rb = Ball("ball", Vec3(0), 0.5f);
  EXPECT_EQ(rb->angularDrag(), 0.05f);
  // Through a getter/setter pair, as a tween drives it.
  float (Rigidbody::*get)() const = &Rigidbody::angularDrag;
  void (Rigidbody::*set)(float) = &Rigidbody::SetAngularDrag;
  // The list includes zero, a negative and a tiny value. The getter must return what was set even
  // after a step, so any limiting for the solver must not leak back into the property.
  for (float v : {0.05f, 0.0731f, 0.1f, 0.f, -0.5f, 1e-9f}) {
    (rb->*set)(v);
    engine.Step();
    EXPECT_EQ((rb->*get)(), v);
  }
}

// Each step divides the spin by 1 + drag * 0.02. With drag 1 that is 1.02, and fifty steps leave
// 10 / 1.02^50, about 3.715; with drag 5 it is 1.1, leaving about 0.085.
struct DragCase {
  float drag;
  float expected;  // angular speed after one second from 10 rad/s at 0.02 s steps
};

class AngularDragTest : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(AngularDragTest, DampsRotation) {
  Physics::SetGravity(Vec3(0));
  Rigidbody* rb = Ball("ball", Vec3(0), 0.5f);
  rb->SetAngularDrag(GetParam().drag);
  engine.Step();
  rb->SetAngularVelocity(Vec3(0, 10, 0));
  // The step count matters: a 51st damped step would bring the drag 1 case down to about 3.64, far
  // outside the tolerance of 0.002.
  engine.Step(50);
  EXPECT_NEAR(rb->angularVelocity().y, GetParam().expected, 2e-3f);
  EXPECT_EQ(rb->angularDrag(), GetParam().drag);
}

INSTANTIATE_TEST_SUITE_P(Physics, AngularDragTest,
                         ::testing::Values(DragCase{0.f, 10.f},
                                           DragCase{1.f, 10.f * std::pow(1.f / 1.02f, 50.f)},
                                           DragCase{5.f, 10.f * std::pow(1.f / 1.1f, 50.f)}));

// Adds the same force and torque in every fixed step.
struct Thruster : Component {
  // Read afresh in every fixed step, so a test can change or zero them in the middle of a run.
  Vec3 force{0.f}, torque{0.f};
  void FixedUpdate() {
    auto* rb = GetComponent<Rigidbody>();
    rb->AddForce(force);
    rb->AddTorque(torque);
  }
};

TEST_F(RigidbodyTest, ContinuousForceAndTorque) {
  Physics::SetGravity(Vec3(0));
  Rigidbody* rb = Ball("ship", Vec3(0), 0.5f);
  rb->SetMass(2.f);
  // Without this the default drag of 0.05 would eat into the spin and the expected 1 rad/s would
  // not be reached.
  rb->SetAngularDrag(0.f);
  auto* t = rb->gameObject().AddComponent<Thruster>();
  t->force = Vec3(4, 0, 0);
  t->torque = Vec3(0, 0.2f, 0);  // sphere inertia 2/5 m r^2 = 0.2
  engine.Step(50);               // one second
  // 4 / 2 gives an acceleration of 2, hence 2 units per second after one second. The distance is 2
  // * 0.02^2 * (1 + 2 + ... + 50) = 0.0008 * 1275 = 1.02, not the 1.0 of the continuous formula.
  EXPECT_NEAR(rb->velocity().x, 2.f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, 1.f, 1e-4f);
  EXPECT_NEAR(rb->position().x, 1.02f, 1e-3f);  // semi-implicit Euler: v after each step
  t->force = t->torque = Vec3(0);
  engine.Step(10);  // forces do not linger
  // A force still held over from the earlier steps would add 0.04 to this speed in every step.
  EXPECT_NEAR(rb->velocity().x, 2.f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, 1.f, 1e-4f);
}

// A body that turns on the spot (its position the same to the bit) still has its turn written
// to its transform every step.
TEST_F(RigidbodyTest, ABodyTurningOnTheSpotHasItsTurnWrittenBack) {
  GameObject* go = Object("spinner", Vec3(0.f, 2.f, 0.f));
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0.f);
  go->AddComponent<SphereCollider>()->SetRadius(0.3f);
  engine.Step();
  rb->SetAngularVelocity(Vec3(0.f, 2.f, 0.f));
  engine.Step();
  // Taken after the first turning step, which is why the loop's ten steps make eleven in the final
  // angle.
  const Vec3 at = go->transform().position();
  Quat last = go->transform().rotation();
  for (int i = 0; i < 10; ++i) {
    engine.Step();
    EXPECT_EQ(go->transform().position(), at) << "step " << i;
    EXPECT_NE(go->transform().rotation(), last) << "step " << i;
    last = go->transform().rotation();
  }
  // 11 steps of 0.02 s at 2 rad/s about +Y.
  const float angle = 2.f * glm::acos(std::min(1.f, std::fabs(last.w)));
  // The absolute value treats q and -q as the same turn, and the min keeps rounding from pushing
  // acos out of its domain. The expected angle is 0.44 rad; one lost step is 0.04, twice the
  // tolerance.
  EXPECT_NEAR(angle, 11 * 0.02f * 2.f, 0.02f);
}

TEST_F(RigidbodyTest, VelocityReadsAndWrites) {
  Physics::SetGravity(Vec3(0));
  Rigidbody* rb = Ball("ball", Vec3(0), 0.5f);
  rb->SetVelocity(Vec3(1, 2, 3));  // before it is built
  engine.Step(50);
  EXPECT_NEAR(rb->position().x, 1.f, 1e-4f);
  EXPECT_NEAR(rb->position().z, 3.f, 1e-4f);
  rb->SetVelocity(Vec3(0, 0, -1));
  // Read back with no step in between: a written velocity is visible at once, unlike a move
  // request.
  EXPECT_EQ(rb->velocity(), Vec3(0, 0, -1));
  engine.Step(50);
  EXPECT_NEAR(rb->position().z, 2.f, 1e-4f);
  // The body does not spin, so a point one unit along X moves just as the centre does. A spin
  // about Y would show up in this z.
  EXPECT_NEAR(rb->GetPointVelocity(rb->position() + Vec3(1, 0, 0)).z, -1.f, 1e-5f);
}

TEST_F(RigidbodyTest, CentreOfMassFollowsTheColliders) {
  GameObject* go = Object("body", Vec3(1, 2, 3));
  go->transform().SetRotation(Euler(0, 0, 90));
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  auto* a = go->AddComponent<BoxCollider>();
  a->SetCenter(Vec3(1, 0, 0));
  engine.Step();
  EXPECT_NEAR(rb->centerOfMass().x, 1.f, 1e-5f);
  Vec3 w = rb->worldCenterOfMass();
  // The quarter turn about Z carries the local centre (1, 0, 0) to (0, 1, 0); added to the
  // object's position (1, 2, 3) that gives (1, 3, 3).
  EXPECT_NEAR(w.x, 1.f, 1e-5f);
  EXPECT_NEAR(w.y, 3.f, 1e-5f);
  // A second box of 7 times the volume pulls it over, weighted by volume.
  auto* b = go->AddComponent<BoxCollider>();
  b->SetCenter(Vec3(-1, 0, 0));
  b->SetSize(Vec3(1, 7, 1));
  engine.Step();
  // Volumes 1 and 7 at x = 1 and -1 give (1 - 7) / 8 = -0.75.
  EXPECT_NEAR(rb->centerOfMass().x, (1.f - 7.f) / 8.f, 1e-5f);
  // A centre set by hand replaces the one worked out from the colliders, and the next step must
  // not recompute it.
  rb->SetCenterOfMass(Vec3(0, 0.5f, 0));
  engine.Step();
  EXPECT_EQ(rb->centerOfMass(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(go->transform().position(), Vec3(1, 2, 3));  // the object itself stays put
}

TEST_F(RigidbodyTest, KinematicFlagFreezesAndFrees) {
  StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Rigidbody* rb = Ball("ball", Vec3(0, 2, 0), 0.25f, true);
  engine.Step(50);
  EXPECT_EQ(rb->position(), Vec3(0, 2, 0));
  rb->SetIsKinematic(false);
  rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
  engine.Step(20);
  float y = rb->position().y;
  EXPECT_LT(y, 1.9f);
  // Frozen in mid-fall: the height must hold to the bit and the fall speed must read as zero.
  rb->SetIsKinematic(true);
  engine.Step(20);
  EXPECT_EQ(rb->position().y, y);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  rb->SetIsKinematic(false);
  engine.Step(150);
  EXPECT_NEAR(rb->position().y, 0.25f, 0.02f);
}

TEST_F(RigidbodyTest, SpheresRestOnANonConvexMesh) {
  GameObject* leg = Object("leg", Vec3(0), 11);
  leg->AddComponent<MeshCollider>()->SetSharedMesh(GridMesh(10, 6.f));
  std::vector<Rigidbody*> balls;
  for (int i = 0; i < 4; ++i)
    balls.push_back(Ball("ball", Vec3(static_cast<float>(i) - 1.5f, 0.5f, 0.3f), 0.1f));
  engine.Step(200);
  // Resting one radius above y = 0 shows that the balls lie on the triangles and have not sunk in
  // or dropped through.
  for (Rigidbody* b : balls) EXPECT_NEAR(b->position().y, 0.1f, 0.02f);
}

TEST_F(RigidbodyTest, TeleportedByItsTransform) {
  Physics::SetGravity(Vec3(0));
  Rigidbody* rb = Ball("ball", Vec3(0), 0.5f);
  rb->SetVelocity(Vec3(1, 0, 0));
  engine.Step(10);
  rb->transform().SetPosition(Vec3(5, 5, 5));
  engine.Step();
  // Writing the transform moves the body but keeps its velocity, so the next step carries it on by
  // 1 * 0.02 from x = 5.
  EXPECT_NEAR(rb->position().x, 5.02f, 1e-4f);
  EXPECT_EQ(rb->position().y, 5.f);
}

TEST_F(RigidbodyTest, ColliderThatWasThereFirstJoinsTheBody) {
  StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  GameObject* go = Object("ball", Vec3(0, 2, 0));
  auto* sphere = go->AddComponent<SphereCollider>();
  sphere->SetRadius(0.25f);
  engine.Step();
  EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
  auto* rb = go->AddComponent<Rigidbody>();
  // The collider is adopted as soon as the body is added, with no step needed.
  EXPECT_EQ(sphere->attachedRigidbody(), rb);
  engine.Step(150);
  EXPECT_NEAR(go->transform().position().y, 0.25f, 0.02f);
}

TEST_F(RigidbodyTest, BodyLeavingMakesItsCollidersStatic) {
  Rigidbody* rb = Ball("ball", Vec3(0, 5, 0), 0.25f);
  auto* sphere = rb->GetComponent<SphereCollider>();
  engine.Step(20);
  rb->SetEnabled(false);
  EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
  // Disabling only the body leaves its collider in the world as a static one, which the ray below
  // can still hit.
  EXPECT_TRUE(sphere->inWorld());
  Vec3 stopped = rb->transform().position();
  engine.Step(20);
  EXPECT_EQ(rb->transform().position(), stopped);
  RaycastHit hit;
  ASSERT_TRUE(
      Physics::Raycast(stopped + Vec3(0, 2, 0), Vec3(0, -1, 0), 5.f, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, sphere);
  rb->SetEnabled(true);
  engine.Step(5);
  EXPECT_LT(rb->transform().position().y, stopped.y);
  // Removing the component for good does the same.
  scene->Destroy(rb);
  // The counts are read after a step, which gives the destruction time to take effect.
  engine.Step();
  EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
  EXPECT_EQ(world().bodyCount(), 0u);
  EXPECT_EQ(world().colliderCount(), 1u);
}

TEST_F(RigidbodyTest, ColliderParentedUnderABodyMovesWithIt) {
  Physics::SetGravity(Vec3(0));
  Rigidbody* rb = Ball("body", Vec3(0, 0, 0), 0.25f);
  BoxCollider* box = StaticBox("part", Vec3(2, 0, 0), Vec3(0.5f, 0.5f, 0.5f));
  // The box was made as a static collider, and reparenting has to hand it over to the body above
  // it. The parent stands at the origin, so the box's local and world x are both 2.
  box->transform().SetParent(&rb->transform());
  rb->SetVelocity(Vec3(0, 1, 0));
  engine.Step(50);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_NEAR(box->transform().position().y, 1.f, 0.01f);
  EXPECT_NEAR(box->transform().position().x, 2.f, 1e-4f);
}

TEST_F(RigidbodyTest, SurvivorOfASceneLoadJoinsTheNextWorld) {
  BoxCollider* box = StaticBox("keeper", Vec3(0, 0, 0), Vec3(1, 1, 1), 11);
  scene->DontDestroyOnLoad(&box->gameObject());
  Rigidbody* rb = Ball("ball", Vec3(3, 0, 0), 0.5f, true, 11);
  scene->DontDestroyOnLoad(&rb->gameObject());
  // Not marked to survive the load: if it were carried over, the final counts would be 3 colliders
  // and 2 bodies.
  Ball("local", Vec3(-3, 0, 0), 0.5f);
  engine.Step();
  Scene& next = engine.SetScene(std::make_unique<Scene>("next"));
  // Checked before the new scene has been stepped, so survivors must be registered during the
  // scene change itself.
  EXPECT_TRUE(box->inWorld());
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 2, 0), Vec3(0, -1, 0), 10.f, 1u << 11, hit));
  EXPECT_TRUE(Physics::Raycast(Vec3(3, 2, 0), Vec3(0, -1, 0), 10.f, 1u << 11, hit));
  EXPECT_EQ(hit.rigidbody(), rb);
  EXPECT_EQ(next.System<PhysicsWorld>().colliderCount(), 2u);
  EXPECT_EQ(next.System<PhysicsWorld>().bodyCount(), 1u);
}

TEST_F(RigidbodyTest, NonFiniteRequestsAreRefused) {
  LogCapture log;
  Physics::SetGravity(Vec3(0));
  Rigidbody* rb = Ball("ball", Vec3(1, 2, 3), 0.5f, true);
  engine.Step();
  float nan = std::nanf("");
  rb->MovePosition(Vec3(nan, 0, 0));
  rb->MoveRotation(Quat(nan, 0, 0, 0));
  rb->SetVelocity(Vec3(0, INFINITY, 0));
  rb->AddForce(Vec3(nan));
  engine.Step();
  EXPECT_EQ(rb->position(), Vec3(1, 2, 3));
  EXPECT_EQ(rb->velocity(), Vec3(0));
  // One message for each of the four refused calls above.
  EXPECT_EQ(log.Count("non-finite"), 4);
  RaycastHit hit;
  // The ball can still be found by a ray, so no bad number has reached the place where queries
  // look for it.
  EXPECT_TRUE(Physics::Raycast(Vec3(1, 5, 3), Vec3(0, -1, 0), 10.f, Physics::kAllLayers, hit));
}

TEST_F(RigidbodyTest, BodyHierarchySwitchedOffAndOnComesBackWhole) {
  StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  GameObject* parent = Object("body", Vec3(0, 2, 0));
  auto* rb = parent->AddComponent<Rigidbody>();
  GameObject* child = scene->CreateObject("part", &parent->transform());
  auto* sphere = child->AddComponent<SphereCollider>();
  sphere->SetRadius(0.25f);
  engine.Step(5);
  parent->SetActive(false);
  // Switching off the whole object takes the collider out of the world, whereas disabling just the
  // body would leave it there as a static.
  EXPECT_FALSE(sphere->inWorld());
  EXPECT_EQ(world().colliderCount(), 1u);  // the ground only: no stray static left behind
  parent->SetActive(true);
  EXPECT_EQ(sphere->attachedRigidbody(), rb);
  engine.Step(150);
  EXPECT_NEAR(child->transform().position().y, 0.25f, 0.02f);
}

// expectedY is the distance from the shape's centre to its underside, as the ground's top is at y
// = 0: 0.4 / 2 for the box, the radius for the lying capsule, and 0.5 * 0.4 for the scaled sphere.
struct RestCase {
  const char* name;
  int shape;  // 0 box, 1 capsule lying along Z, 2 convex mesh cube, 3 scaled sphere
  float expectedY;
};

class RestingShapeTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestingShapeTest, ComesToRestOnItsSurface) {
  StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  GameObject* go = Object("body", Vec3(0, 1.5f, 0));
  auto* rb = go->AddComponent<Rigidbody>();
  switch (GetParam().shape) {
    case 0:
      go->AddComponent<BoxCollider>()->SetSize(Vec3(1, 0.4f, 1));
      break;
    case 1: {
      auto* c = go->AddComponent<CapsuleCollider>();
      c->SetDirection(2);
      c->SetRadius(0.3f);
      break;
    }
    case 2: {
      auto* m = go->AddComponent<MeshCollider>();
      m->SetSharedMesh(CubeMesh(0.5f));
      m->SetConvex(true);
      break;
    }
    default:
      go->AddComponent<SphereCollider>();
      go->transform().SetLocalScale(Vec3(0.4f));
  }
  engine.Step(200);
  EXPECT_NEAR(rb->position().y, GetParam().expectedY, 0.015f);
  // The height alone could be met by a body just passing through it; a low speed shows that it has
  // settled.
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Physics, RestingShapeTest,
                         ::testing::Values(RestCase{"Box", 0, 0.2f}, RestCase{"Capsule", 1, 0.3f},
                                           RestCase{"ConvexMesh", 2, 0.5f},
                                           RestCase{"ScaledSphere", 3, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, NonConvexMeshOnKinematicAndOnFreeBodies) {
  LogCapture log;
  GameObject* plate = Object("plate", Vec3(0, 0, 0), 11);
  auto* rb = plate->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  plate->AddComponent<MeshCollider>()->SetSharedMesh(GridMesh(4, 4.f));
  Rigidbody* ball = Ball("ball", Vec3(0, 0.5f, 0), 0.2f);
  engine.Step(60);
  EXPECT_NEAR(ball->position().y, 0.2f, 0.02f);
  rb->MovePosition(Vec3(0, -1, 0));
  engine.Step();
  RaycastHit hit;
  // The ray finds the plate one unit lower, so the triangles followed the kinematic move. The mask
  // keeps the ball out of the answer.
  ASSERT_TRUE(Physics::Raycast(Vec3(1, 2, 1), Vec3(0, -1, 0), 10.f, 1u << 11, hit));
  EXPECT_NEAR(hit.point.y, -1.f, 1e-4f);
  // Must come before the crate is built, since that one is expected to log a warning.
  EXPECT_TRUE(log.lines().empty());
  // Freed, the triangles enclose nothing: its hull stands in, with a warning.
  Physics::SetGravity(Vec3(0));
  GameObject* crate = Object("crate", Vec3(5, 0, 0));
  crate->AddComponent<Rigidbody>();
  crate->AddComponent<MeshCollider>()->SetSharedMesh(CubeMesh(0.5f));
  engine.Step();
  EXPECT_TRUE(log.Contains("using the hull", LogLevel::Warning));
  ASSERT_TRUE(Physics::Raycast(Vec3(5, 2, 0), Vec3(0, -1, 0), 10.f, Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 0.02f);
}

// The same scene twice gives bit-identical results.
std::vector<Vec3> RunPile() {
  // Each call has its own engine, so no state passes from one run to the next. The bodies go with
  // it, which is why positions are copied out.
  Engine engine;
  Scene& scene = engine.SetScene(std::make_unique<Scene>("pile"));
  GameObject* leg = scene.CreateObject("leg");
  leg->AddComponent<MeshCollider>()->SetSharedMesh(GridMesh(12, 6.f));
  GameObject* razor = scene.CreateObject("razor");
  razor->transform().SetPosition(Vec3(0, 0.2f, -2.5f));
  auto* rrb = razor->AddComponent<Rigidbody>();
  rrb->SetIsKinematic(true);
  razor->AddComponent<BoxCollider>()->SetSize(Vec3(1.5f, 0.4f, 0.3f));
  razor->AddComponent<Driver>()->velocity = Vec3(0, 0, 1.5f);
  std::vector<Rigidbody*> balls;
  for (int z = 0; z < 6; ++z)
    for (int x = 0; x < 6; ++x) {
      GameObject* go = scene.CreateObject("ball");
      // Balls 0.24 across stand 0.3 apart, each row 0.01 higher than the last, and the rows run
      // from z = -1.5 to 0. The razor travels 1.5 * 3 = 4.5 units, from -2.5 to 2, through all of
      // them.
      go->transform().SetPosition(Vec3(-0.75f + 0.3f * static_cast<float>(x),
                                       0.12f + 0.01f * static_cast<float>(z),
                                       -1.5f + 0.3f * static_cast<float>(z)));
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
      go->AddComponent<SphereCollider>()->SetRadius(0.12f);
      balls.push_back(rb);
    }
  engine.Step(150);
  std::vector<Vec3> out;
  for (Rigidbody* b : balls) out.push_back(b->position());
  return out;
}

TEST(PhysicsDeterminism, SameSceneSameResult) {
  std::vector<Vec3> a = RunPile();
  std::vector<Vec3> b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  bool moved = false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Exact equality on purpose: a tolerance would hide small differences between the runs.
    EXPECT_EQ(a[i], b[i]) << i;
    // No ball starts beyond z = 0, so one past 0.5 has been carried along. Without this check two
    // runs in which nothing happened would also pass.
    moved = moved || a[i].z > 0.5f;
  }
  EXPECT_TRUE(moved);  // the razor really pushed some of them
}

}  // namespace
}  // namespace eng::test
