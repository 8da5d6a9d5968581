/*
 * Checks how an Animator plays clips, fires their events and follows triggers, by stepping a real
 * Engine frame by frame and reading the results off the scene. Clips go into a controller, the
 * controller into an Animator on `go`, and the frames then move transforms or blend shape weights
 * and call the listeners beside the Animator. Those listeners append to one global list, which the
 * tests count or compare in order. Expected values follow from the frame length of 0.02 s, so
 * changing a key time, an event time or a step count means working them out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animation_event_receiver.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace eng {
namespace {

struct Heard {
  std::string who, name;
  float time;  // the animator's time in its pass
};
std::vector<Heard> g_heard;

// Records what it hears under its own label. The handler dereferences the Animator on its own
// object, so a Listener on an object without one must never be called.
struct Listener : Component, AnimationEventReceiver {
  std::string who;
  bool disableAnimatorOn = false;
  explicit Listener(std::string w) : who(std::move(w)) {}
  void OnAnimationEvent(std::string_view name) override {
    g_heard.push_back({who, std::string(name), GetComponent<Animator>()->stateTime()});
    // Switches the Animator off from inside its own event call, while it is still working through
    // the frame.
    if (disableAnimatorOn && name == "FinishedAnimation")
      GetComponent<Animator>()->SetEnabled(false);
  }
};

// One second long with y = 10 × time, so a height tells the playhead: y = 6 means 0.6 s. Events
// sit on both ends and in the middle, which covers the edges of a pass.
std::shared_ptr<AnimationClip> EventClip(bool loop) {
  auto clip = std::make_shared<AnimationClip>("Intro");
  clip->loop = loop;
  clip->SetLocalPosition("", {{0.f, Vec3(0, 0, 0)}, {1.f, Vec3(0, 10, 0)}});
  clip->AddEvent(0.f, "Begin");
  clip->AddEvent(0.5f, "LegAppeared");
  clip->AddEvent(1.f, "FinishedAnimation");
  return clip;
}

std::shared_ptr<AnimatorController> SingleState(std::shared_ptr<AnimationClip> clip) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Intro", std::move(clip));
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and outlives each fixture, so without this a test would count the events
    // of the one before.
    g_heard.clear();
    engine.SetScene(std::make_unique<Scene>("test"));
    go = scene().CreateObject("piece");
  }
  Scene& scene() { return *engine.activeScene(); }
  int Count(std::string_view name) const {
    int n = 0;
    for (auto& h : g_heard) n += h.name == name;
    return n;
  }
  // Runs frames of 0.02 s for `seconds`, nudged so that no frame ends exactly on an event.
  void Run(float seconds) {
    // Half a frame at each end shifts the frame ends to 0.01, 0.03 and so on, between the event
    // times. For 0.6 s: 0.6 / 0.02 + 0.5 truncates to 30, less 1 gives 29 whole frames, and 0.01 +
    // 0.58 + 0.01 = 0.6. The added 0.5 rounds to the nearest count when the division falls just
    // short.
    engine.Frame(0.01f);
    engine.Step(static_cast<int>(seconds / 0.02f + 0.5f) - 1);
    engine.Frame(0.01f);
  }
  Engine engine;
  GameObject* go = nullptr;
};

TEST_F(AnimatorTest, EventsFireAtTheirTimesOncePerPass) {
  struct Case {
    bool loop;
    float seconds;
    int begin, appeared, finished;
  };
  // Looping for 2.7 s passes Begin at 0, 1 and 2, LegAppeared at 0.5, 1.5 and 2.5, and
  // FinishedAnimation at 1 and 2 only.
  for (const Case& c : {Case{false, 3.1f, 1, 1, 1}, Case{true, 2.7f, 3, 3, 2}}) {
    SCOPED_TRACE(c.loop ? "looping" : "once");
    // Starts the second case with a new scene, a new `go` and an empty list; otherwise the first
    // case's animator would add to its counts.
    SetUp();
    go->AddComponent<Listener>("a");
    go->AddComponent<Animator>(SingleState(EventClip(c.loop)));
    Run(c.seconds);
    EXPECT_EQ(Count("Begin"), c.begin);
    EXPECT_EQ(Count("LegAppeared"), c.appeared);
    EXPECT_EQ(Count("FinishedAnimation"), c.finished);
    // Each event fires in the frame in which the playhead reaches it.
    for (auto& h : g_heard) {
      if (h.name != "LegAppeared") continue;
      float phase = h.time;
      // Frames end at 0.49 and then 0.51 within a pass, so the event must be heard less than one
      // frame after 0.5.
      EXPECT_GE(phase, 0.5f - 1e-4f) << h.time;
      EXPECT_LT(phase, 0.52f + 1e-4f) << h.time;
    }
  }
}

TEST_F(AnimatorTest, EveryReceiverOnTheObjectHearsEachEventButChildrenDoNot) {
  go->AddComponent<Listener>("a");
  go->AddComponent<Listener>("b");
  scene().CreateObject("child", &go->transform())->AddComponent<Listener>("child");
  go->AddComponent<Animator>(SingleState(EventClip(false)));
  Run(1.2f);
  std::vector<std::string> order;
  for (auto& h : g_heard) order.push_back(h.who + ":" + h.name);
  EXPECT_EQ(order, (std::vector<std::string>{"a:Begin", "b:Begin", "a:LegAppeared", "b:LegAppeared",
                                             "a:FinishedAnimation", "b:FinishedAnimation"}));
}

TEST_F(AnimatorTest, SpeedZeroHoldsTheFirstPoseAndFiresNothingUntilSpeedReturns) {
  // Away from the first key, so that reading the origin later proves the pose was applied at speed
  // 0.
  go->transform().SetLocalPosition(Vec3(5, 5, 5));
  go->AddComponent<Listener>("a");
  auto* anim = go->AddComponent<Animator>(SingleState(EventClip(false)));
  anim->speed = 0.f;
  Run(5.f);
  EXPECT_TRUE(g_heard.empty());
  EXPECT_EQ(go->transform().localPosition(), Vec3(0, 0, 0));  // the first key, held
  anim->speed = 1.f;
  Run(0.6f);
  EXPECT_EQ(Count("Begin"), 1);
  EXPECT_EQ(Count("LegAppeared"), 1);
  EXPECT_EQ(Count("FinishedAnimation"), 0);
  EXPECT_NEAR(go->transform().localPosition().y, 6.f, 0.01f);
}

TEST_F(AnimatorTest, OneLongFrameFiresEveryEventItCrossesInOrder) {
  go->AddComponent<Listener>("a");
  go->AddComponent<Animator>(SingleState(EventClip(true)));
  // Lifts the limit on a frame's length above 1.25 s, so that the long frame is not cut short.
  engine.clock().maximumDeltaTime = 10.f;
  engine.clock().fixedDeltaTime = 0.5f;
  // Crosses 0, 0.5 and 1, then wraps to 0.25. The end event of one pass must come before the start
  // event of the next, though both fall on the same instant.
  engine.Frame(1.25f);
  std::vector<std::string> names;
  for (auto& h : g_heard) names.push_back(h.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Begin", "LegAppeared", "FinishedAnimation", "Begin"}));
}

TEST_F(AnimatorTest, HandlerThatDisablesTheAnimatorStopsItWhereItIs) {
  auto* l = go->AddComponent<Listener>("a");
  l->disableAnimatorOn = true;
  auto* anim = go->AddComponent<Animator>(SingleState(EventClip(true)));
  Run(3.f);
  EXPECT_EQ(Count("FinishedAnimation"), 1);
  // The frame that reaches 1 s ends at 1.01, already in the next pass, so a second Begin would
  // show that the Animator went on after being disabled.
  EXPECT_EQ(Count("Begin"), 1);
  EXPECT_FALSE(anim->enabled());
}

TEST_F(AnimatorTest, InactiveObjectNeitherAdvancesNorFires) {
  go->AddComponent<Listener>("a");
  auto* anim = go->AddComponent<Animator>(SingleState(EventClip(false)));
  go->SetActive(false);
  Run(2.f);
  EXPECT_TRUE(g_heard.empty());
  EXPECT_EQ(anim->stateTime(), 0.f);
  go->SetActive(true);
  Run(0.3f);
  EXPECT_EQ(Count("Begin"), 1);
}

class TriggerTest : public AnimatorTest {
 protected:
  void SetUp() override {
    AnimatorTest::SetUp();
    auto idle = std::make_shared<AnimationClip>("Idle");
    idle->loop = true;
    idle->SetLocalEuler("", {{0.f, Vec3(0)}, {1.f, Vec3(0)}});
    auto down = std::make_shared<AnimationClip>("Down");
    down->SetLocalEuler("", {{0.f, Vec3(0)}, {0.2f, Vec3(-30, 0, 0)}, {0.4f, Vec3(0)}});
    auto c = std::make_shared<AnimatorController>();
    // Both states are added before the transitions, because AddTransition refuses one that names
    // an unknown state.
    c->AddState("Idle", idle).AddState("Down", down);
    // An empty `from` matches whatever state is current, Down included, which is what lets the
    // trigger restart it.
    c->AddTransition({.from = "", .to = "Down", .trigger = "Down"});
    // With no trigger, this is taken on time alone. The exit time is a fraction of the clip, so 1
    // means the end of Down at 0.4 s.
    c->AddTransition({.from = "Down", .to = "Idle", .trigger = "", .exitTime = 1.f});
    anim = go->AddComponent<Animator>(c);
  }
  Animator* anim = nullptr;
};

TEST_F(TriggerTest, TriggerStartsItsTransitionInTheSameFrameAndIsUsedUp) {
  engine.Step(5);
  EXPECT_TRUE(anim->IsInState("Idle"));
  anim->SetTrigger("Down");
  EXPECT_TRUE(anim->IsTriggerSet("Down"));
  engine.Step();
  EXPECT_TRUE(anim->IsInState("Down"));
  EXPECT_FALSE(anim->IsTriggerSet("Down"));
  engine.Step(9);  // 0.2 s into the press animation: its deepest key
  EXPECT_NEAR(Angle(go->transform().localRotation(), Euler(-30, 0, 0)), 0.f, 0.1f);
  // 1 + 9 + 15 frames make 0.5 s, beyond the 0.4 s of Down.
  engine.Step(15);  // past its end the exit time brings Idle back
  EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(TriggerTest, TriggerSetAgainRestartsTheStateAndUnknownTriggersAreReported) {
  anim->SetTrigger("Down");
  engine.Step(10);
  EXPECT_NEAR(anim->stateTime(), 0.2f, 1e-4f);
  anim->SetTrigger("Down");
  engine.Step();
  EXPECT_TRUE(anim->IsInState("Down"));
  EXPECT_NEAR(anim->stateTime(), 0.02f, 1e-4f);

  LogCapture log;
  anim->SetTrigger("Jump");
  EXPECT_TRUE(log.Contains("no trigger 'Jump'", LogLevel::Warning));
}

TEST_F(TriggerTest, TransitionToAnUnknownStateIsRefused) {
  LogCapture log;
  AnimatorController c;
  c.AddState("A", nullptr);
  c.AddTransition({.from = "A", .to = "B", .trigger = "Go"});
  // Authored data naming a missing state: a warning, as an animator told of one.
  EXPECT_TRUE(log.Contains("unknown state", LogLevel::Warning));
  EXPECT_TRUE(c.transitions().empty());
}

TEST_F(AnimatorTest, ClipKeysDriveBlendShapeWeightsAndChildTransforms) {
  auto mesh = std::make_shared<Mesh>("foam");
  std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->SetVertices(v);
  std::vector<uint32_t> tri{0, 1, 2};
  mesh->SetTriangles(tri);
  std::vector<Vec3> d{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh->AddBlendShapeFrame("full", d);
  GameObject* foam = scene().CreateObject("Foam", &go->transform());
  GameObject* tip = scene().CreateObject("Tip", &foam->transform());
  auto* smr = foam->AddComponent<SkinnedMeshRenderer>(mesh);

  auto clip = std::make_shared<AnimationClip>("Fill");
  clip->SetBlendShapeCurve("Foam", 0, LinearCurve({{0.f, 100.f}, {1.f, 0.f}}));
  clip->SetLocalScale("Foam/Tip", {{0.f, Vec3(0)}, {1.f, Vec3(2)}});
  go->AddComponent<Animator>(SingleState(clip));

  engine.Step();  // time 0.02 after the first advance
  EXPECT_NEAR(smr->GetBlendShapeWeight(0), 98.f, 1e-3f);
  // 25 frames in all, 0.5 s: halfway from 100 to 0 and from scale 0 to 2.
  engine.Step(24);
  EXPECT_NEAR(smr->GetBlendShapeWeight(0), 50.f, 1e-3f);
  EXPECT_NEAR(tip->transform().localScale().x, 1.f, 1e-4f);
  engine.Step(100);
  EXPECT_NEAR(smr->GetBlendShapeWeight(0), 0.f, 1e-4f);
  EXPECT_NEAR(tip->transform().localScale().z, 2.f, 1e-4f);
}

TEST_F(AnimatorTest, MissingAnimatedObjectIsReportedOnceAndTheRestStillPlays) {
  auto clip = std::make_shared<AnimationClip>("Broken");
  clip->SetLocalPosition("Nobody/Here", {{0.f, Vec3(0)}, {1.f, Vec3(1)}});
  clip->SetLocalPosition("", {{0.f, Vec3(0)}, {1.f, Vec3(4)}});
  LogCapture log;
  go->AddComponent<Animator>(SingleState(clip));
  // Fifty frames reach the last key at 1 s; the missing path must be logged once, not once a
  // frame.
  engine.Step(50);
  EXPECT_EQ(log.Count("missing object 'Nobody/Here'"), 1);
  EXPECT_NEAR(go->transform().localPosition().x, 4.f, 1e-4f);
}

}  // namespace
}  // namespace eng
