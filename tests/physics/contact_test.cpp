// Contact callbacks from real Bullet steps: solid contacts, triggers, the layer matrix, child
// colliders of a body, and objects that go away inside their own callbacks.
#include "platform/core/log.h"
#include "platform/routine/routine.h"
#include "tests/physics/physics_fixture.h"
#include "tests/support/expect_assert.h"

namespace eng::test {
namespace {

class ContactTest : public PhysicsTest {
 protected:
  BoxCollider* Ground(int layer = 0) {
    return StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), layer);
  }
};

// Drives a kinematic body along a line by position requests, one step at a time.
struct Driver : Component {
  Vec3 velocity{0.f};
  void FixedUpdate() {
    auto* rb = GetComponent<Rigidbody>();
    rb->MovePosition(rb->position() + velocity * Time::fixedDeltaTime());
  }
};

TEST_F(ContactTest, BodyPassingThroughATriggerEntersAndLeavesOnce) {
  BoxCollider* volume = StaticBox("volume", Vec3(0, 0, 0), Vec3(2, 2, 2), 0, true);
  auto* volumeLog = volume->gameObject().AddComponent<Recorder>();
  Rigidbody* ball = Ball("ball", Vec3(0, 0, -4), 0.25f, true);
  auto* ballLog = ball->gameObject().AddComponent<Recorder>();
  ball->gameObject().AddComponent<Driver>()->velocity = Vec3(0, 0, 4);
  engine.Step(100);  // 8 units: through the volume and out
  EXPECT_GT(ball->position().z, 3.f);
  EXPECT_EQ(volumeLog->log, (std::vector<std::string>{"tenter:ball", "texit:ball"}));
  EXPECT_EQ(ballLog->log, (std::vector<std::string>{"tenter:volume", "texit:volume"}));
}

TEST_F(ContactTest, FallingBodyThroughATriggerAndTriggersWithoutBodies) {
  BoxCollider* volume = StaticBox("volume", Vec3(0, 0, 0), Vec3(2, 1, 2), 0, true);
  auto* log = volume->gameObject().AddComponent<Recorder>();
  StaticBox("static", Vec3(0.5f, 0, 0), Vec3(1, 1, 1));  // overlaps, but nothing moves
  Ball("ball", Vec3(0, 3, 0), 0.2f);
  engine.Step(150);
  EXPECT_EQ(log->log, (std::vector<std::string>{"tenter:ball", "texit:ball"}));
}

TEST_F(ContactTest, SolidContactBeginsOncePerTouch) {
  auto* groundLog = Ground()->gameObject().AddComponent<Recorder>();
  Rigidbody* ball = Ball("ball", Vec3(0, 1, 0), 0.5f);
  auto* ballLog = ball->gameObject().AddComponent<Recorder>();
  engine.Step(150);  // falls, settles, rests
  EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
  EXPECT_EQ(ballLog->log, (std::vector<std::string>{"enter:ground"}));
  ASSERT_EQ(groundLog->collisions.size(), 1u);
  const Collision& c = groundLog->collisions[0];
  EXPECT_EQ(c.rigidbody, ball);
  EXPECT_EQ(c.gameObject, &ball->gameObject());
  EXPECT_EQ(c.layer(), 0);
  EXPECT_NEAR(c.normal.y, -1.f, 1e-3f);  // from the ball toward the ground
  EXPECT_EQ(ballLog->collisions[0].rigidbody, nullptr);
  EXPECT_NEAR(ballLog->collisions[0].normal.y, 1.f, 1e-3f);

  ball->transform().SetPosition(Vec3(0, 2, 0));  // lift it clear
  engine.Step(2);
  EXPECT_EQ(ballLog->Count("exit:ground"), 1);
  engine.Step(150);
  EXPECT_EQ(ballLog->log,
            (std::vector<std::string>{"enter:ground", "exit:ground", "enter:ground"}));
  EXPECT_EQ(groundLog->log, (std::vector<std::string>{"enter:ball", "exit:ball", "enter:ball"}));
}

// Kinematic pairs touch but neither pushes the other; by default their touch is not reported,
// so a lifted razor moving through frozen cream starts nothing.
TEST_F(ContactTest, KinematicBodiesPassingThroughEachOtherReportNothingByDefault) {
  Rigidbody* razor = Ball("razor", Vec3(0, 0, -2), 0.3f, true);
  razor->gameObject().AddComponent<Driver>()->velocity = Vec3(0, 0, 2);
  auto* razorLog = razor->gameObject().AddComponent<Recorder>();
  Rigidbody* ball = Ball("frozen ball", Vec3(0, 0, 0), 0.4f, true);
  auto* ballLog = ball->gameObject().AddComponent<Recorder>();
  engine.Step(100);  // 4 units: right through the ball
  ASSERT_GT(razor->position().z, 1.f);
  EXPECT_TRUE(razorLog->log.empty());
  EXPECT_TRUE(ballLog->log.empty());
  EXPECT_EQ(ball->position(), Vec3(0, 0, 0));

  // Freed, the same ball is touched and reported.
  ball->SetIsKinematic(false);
  ball->SetUseGravity(false);
  razor->gameObject().GetComponent<Driver>()->velocity = Vec3(0, 0, -2);
  engine.Step(100);
  EXPECT_EQ(razorLog->Count("enter:frozen ball"), 1);
  EXPECT_EQ(ballLog->Count("enter:razor"), 1);
}

// Switched off and on again between two steps, a body still resting on the ground is a new
// arrival: its touch begins again, for both sides, though the pair never stopped touching.
TEST_F(ContactTest, ATouchingBodySwitchedOffAndOnBetweenStepsEntersAgain) {
  auto* groundLog = Ground()->gameObject().AddComponent<Recorder>();
  Rigidbody* ball = Ball("ball", Vec3(0, 0.5f, 0), 0.5f);
  auto* ballLog = ball->gameObject().AddComponent<Recorder>();
  engine.Step(20);
  ASSERT_EQ(ballLog->Count("enter:ground"), 1);
  for (int round = 2; round <= 3; ++round) {
    ball->gameObject().SetActive(false);
    ball->gameObject().SetActive(true);
    engine.Step(2);
    EXPECT_EQ(ballLog->Count("enter:ground"), round);
    EXPECT_EQ(groundLog->Count("enter:ball"), round);
  }
  engine.Step(20);  // resting on: nothing new
  EXPECT_EQ(ballLog->Count("enter:ground"), 3);
}

// Starts a routine from its first contact callback and notes the frames it began and resumed in.
struct StartsOnContact : Component, ContactReceiver {
  bool zeroSeconds = false;
  int beganIn = -1, resumedIn = -1;
  Routine Wait() {
    beganIn = Time::frameCount();
    if (zeroSeconds)
      co_await WaitForSeconds(0.f);
    else
      co_await NextFrame();
    resumedIn = Time::frameCount();
  }
  void OnCollisionEnter(const Collision&) override {
    if (beganIn < 0) StartRoutine(this, Wait());
  }
};

// Contact callbacks run inside the frame, before its routines are resumed: a routine they start
// with a next-frame or zero wait goes on in the next frame, not in the one that started it.
TEST_F(ContactTest, ARoutineStartedFromAContactCallbackResumesOnTheNextFrame) {
  for (bool zero : {false, true}) {
    SCOPED_TRACE(zero ? "zero seconds" : "next frame");
    Ground();
    Rigidbody* ball = Ball("ball", Vec3(0, 0.6f, 0), 0.5f);
    auto* r = ball->gameObject().AddComponent<StartsOnContact>();
    r->zeroSeconds = zero;
    int frames = 0;
    while (r->beganIn < 0 && frames++ < 200) engine.Step();
    ASSERT_GT(r->beganIn, 0);
    EXPECT_EQ(r->resumedIn, -1);
    engine.Step();
    EXPECT_EQ(r->resumedIn, r->beganIn + 1);
    scene->Destroy(&ball->gameObject());
    engine.Step();
  }
}

TEST_F(ContactTest, GameDrivenBodiesReportContactsWithEachOtherWhenAsked) {
  Rigidbody* razor = Ball("razor", Vec3(0, 0, -2), 0.3f, true);
  razor->gameObject().AddComponent<Driver>()->velocity = Vec3(0, 0, 2);
  auto* razorLog = razor->gameObject().AddComponent<Recorder>();
  GameObject* hair = Object("hair", Vec3(0, 0, 0));
  auto* hairBody = hair->AddComponent<Rigidbody>();
  hairBody->SetIsKinematic(true);
  hair->AddComponent<BoxCollider>()->SetSize(Vec3(0.1f, 1, 0.1f));
  auto* hairLog = hair->AddComponent<Recorder>();
  Ground();  // kinematic bodies resting on static ground report nothing
  EXPECT_FALSE(world().reportKinematicContacts());
  world().SetReportKinematicContacts(true);
  engine.Step(100);
  EXPECT_EQ(razorLog->log, (std::vector<std::string>{"enter:hair", "exit:hair"}));
  EXPECT_EQ(hairLog->log, (std::vector<std::string>{"enter:razor", "exit:razor"}));
  EXPECT_EQ(hair->transform().position(), Vec3(0, 0, 0));  // neither pushes the other
}

TEST_F(ContactTest, SwitchedOffLayerPairNeitherCollidesNorReports) {
  Physics::IgnoreLayerCollision(8, 9, true);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  auto* groundLog = Ground(9)->gameObject().AddComponent<Recorder>();
  auto* volumeLog = StaticBox("volume", Vec3(0, 3, 0), Vec3(2, 1, 2), 9, true)
                        ->gameObject()
                        .AddComponent<Recorder>();
  Rigidbody* ball = Ball("ball", Vec3(0, 5, 0), 0.25f, false, 8);
  auto* ballLog = ball->gameObject().AddComponent<Recorder>();
  engine.Step(60);
  EXPECT_LT(ball->position().y, -1.f);  // fell through the ground
  EXPECT_TRUE(groundLog->log.empty());
  EXPECT_TRUE(volumeLog->log.empty());
  EXPECT_TRUE(ballLog->log.empty());

  // Switched back on, the same pair collides again.
  Physics::IgnoreLayerCollision(8, 9, false);
  ball->transform().SetPosition(Vec3(0, 1, 0));
  ball->SetVelocity(Vec3(0));
  engine.Step(100);
  EXPECT_NEAR(ball->position().y, 0.25f, 0.02f);
  EXPECT_EQ(ballLog->log, (std::vector<std::string>{"enter:ground"}));
}

TEST_F(ContactTest, LayerMatrixRejectsLayersOutOfRange) {
  uint32_t version = Physics::layerMatrixVersion();
  EXPECT_ENG_ASSERT(Physics::IgnoreLayerCollision(3, 32, true), "layers must be 0..31 .got 3, 32");
  EXPECT_ENG_ASSERT(Physics::IgnoreLayerCollision(-1, 3, true), "layers must be 0..31 .got -1, 3");
  EXPECT_EQ(Physics::layerMatrixVersion(), version);
  EXPECT_EQ(Physics::GetLayerCollisionMask(3), Physics::kAllLayers);
}

TEST_F(ContactTest, ACapsuleAxisOutOfRangeIsACallerMistake) {
  auto* c = Object("capsule", Vec3(0))->AddComponent<CapsuleCollider>();
  c->SetDirection(0);
  EXPECT_ENG_ASSERT(c->SetDirection(3), "direction must be 0, 1 or 2 .got 3");
  EXPECT_ENG_ASSERT(c->SetDirection(-1), "direction must be 0, 1 or 2 .got -1");
  EXPECT_EQ(c->direction(), 0);
}

TEST_F(ContactTest, LayerSetAfterJoiningIsTheOneThatCounts) {
  Physics::IgnoreLayerCollision(10, 0, true);
  Ground();
  Rigidbody* ball = Ball("ball", Vec3(0, 1, 0), 0.25f);
  ball->gameObject().SetLayer(10);  // as the cream layout does right after creating a ball
  engine.Step(60);
  EXPECT_LT(ball->position().y, -1.f);
}

TEST_F(ContactTest, ChildColliderReportsThroughItsParentsBody) {
  auto* groundLog = Ground()->gameObject().AddComponent<Recorder>();
  GameObject* parent = Object("parent", Vec3(0, 2, 0));
  auto* rb = parent->AddComponent<Rigidbody>();
  auto* parentLog = parent->AddComponent<Recorder>();
  GameObject* child = scene->CreateObject("child", &parent->transform());
  child->transform().SetLocalPosition(Vec3(1, -0.5f, 0));
  auto* sphere = child->AddComponent<SphereCollider>();
  sphere->SetRadius(0.25f);
  auto* childLog = child->AddComponent<Recorder>();
  engine.Step(150);
  EXPECT_EQ(sphere->attachedRigidbody(), rb);
  EXPECT_NEAR(child->transform().position().y, 0.25f, 0.03f);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1.f, 0.05f);
  ASSERT_EQ(parentLog->collisions.size(), 1u);
  EXPECT_EQ(parentLog->collisions[0].thisCollider, sphere);
  EXPECT_EQ(childLog->log, (std::vector<std::string>{"enter:ground"}));
  ASSERT_EQ(groundLog->collisions.size(), 1u);
  EXPECT_EQ(groundLog->collisions[0].collider, sphere);
  EXPECT_EQ(groundLog->collisions[0].gameObject, child);
  EXPECT_EQ(groundLog->collisions[0].rigidbody, rb);
}

TEST_F(ContactTest, ChildTriggerFollowsTheBodyAndReportsThroughIt) {
  StaticBox("cream", Vec3(0, 0, 0), Vec3(2, 2, 2))->gameObject().SetTag("Cream");
  GameObject* razor = Object("razor", Vec3(0, 0, -5));
  auto* rb = razor->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  razor->AddComponent<Driver>()->velocity = Vec3(0, 0, 5);
  auto* log = razor->AddComponent<Recorder>();
  GameObject* sensor = scene->CreateObject("sensor", &razor->transform());
  sensor->transform().SetLocalPosition(Vec3(0, 0, 0.5f));
  auto* trigger = sensor->AddComponent<SphereCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetRadius(0.2f);
  engine.Step(20);  // sensor at z = -2.5: outside
  EXPECT_TRUE(log->log.empty());
  engine.Step(30);  // sensor at z = 0.5: inside
  EXPECT_EQ(log->log, (std::vector<std::string>{"tenter:cream"}));
  engine.Step(40);
  EXPECT_EQ(log->log, (std::vector<std::string>{"tenter:cream", "texit:cream"}));
  EXPECT_EQ(trigger->attachedRigidbody(), rb);
}

// Takes its own object out of play the moment it touches something.
struct SelfRemover : Component, ContactReceiver {
  bool destroy = true;
  int* calls = nullptr;  // outlives the component
  void OnCollisionEnter(const Collision&) override {
    ++*calls;
    if (destroy)
      scene().Destroy(&gameObject());
    else
      gameObject().SetActive(false);
  }
};

class SelfRemovalTest : public ContactTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SelfRemovalTest, ObjectLeavingInsideItsOwnCallbackIsReportedOnce) {
  bool destroy = GetParam();
  auto* groundLog = Ground()->gameObject().AddComponent<Recorder>();
  Rigidbody* ball = Ball("ball", Vec3(0, 0.3f, 0), 0.25f);
  GameObject* go = &ball->gameObject();
  int calls = 0;
  auto* remover = go->AddComponent<SelfRemover>();
  remover->destroy = destroy;
  remover->calls = &calls;
  auto* after = go->AddComponent<Recorder>();  // hears nothing once its object is out
  Ref<GameObject> handle(go);
  for (int i = 0; i < 20; ++i) engine.Frame(0.1f);  // five fixed steps per frame
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(groundLog->log, (std::vector<std::string>{"enter:ball"}));
  if (destroy) {
    EXPECT_FALSE(handle);
    EXPECT_EQ(world().bodyCount(), 0u);
    EXPECT_EQ(world().colliderCount(), 1u);
  } else {
    EXPECT_TRUE(after->log.empty());
    // Back in play while still touching: a new touch.
    go->SetActive(true);
    remover->destroy = true;
    engine.Step(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(groundLog->log, (std::vector<std::string>{"enter:ball", "enter:ball"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, SelfRemovalTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Destroy" : "Deactivate"; });

// Destroys the other object when touched.
struct OtherRemover : Component, ContactReceiver {
  int calls = 0;
  void OnTriggerEnter(Collider& other) override {
    ++calls;
    scene().Destroy(&other.gameObject());
  }
};

TEST_F(ContactTest, TriggerDestroyingTheVisitorKeepsTheWorldSound) {
  auto* remover = StaticBox("volume", Vec3(0, 0, 0), Vec3(2, 1, 2), 0, true)
                      ->gameObject()
                      .AddComponent<OtherRemover>();
  for (int i = 0; i < 5; ++i) {
    Ball("ball" + std::to_string(i),
         Vec3(0.2f * static_cast<float>(i), 2.f + 0.5f * static_cast<float>(i), 0), 0.1f);
  }
  for (int i = 0; i < 30; ++i) engine.Frame(0.1f);
  EXPECT_EQ(remover->calls, 5);
  EXPECT_EQ(world().bodyCount(), 0u);
  EXPECT_EQ(world().colliderCount(), 1u);
}

TEST_F(ContactTest, DisabledReceiverHearsNothing) {
  Ground();
  Rigidbody* ball = Ball("ball", Vec3(0, 1, 0), 0.25f);
  auto* log = ball->gameObject().AddComponent<Recorder>();
  log->SetEnabled(false);
  engine.Step(80);
  EXPECT_TRUE(log->log.empty());
}

}  // namespace
}  // namespace eng::test
