/*
 * Checks how poses, change stamps and activity pass down a tree of transforms, when component
 * callbacks run, and how frame time turns into fixed steps. The transform tests need only a bare
 * Scene, because poses, stamps and activity answer straight after a change. The component and
 * engine tests put their scene into an Engine, whose Step and Frame calls drive the updates.
 * Stamps are tested by reading them before and after a change and comparing the two, so no test
 * depends on a particular stamp value.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace eng {
namespace {

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, WorldPoseFollowsParentAndReparentingKeepsOrResetsIt) {
  Scene s;
  GameObject* parent = s.CreateObject("parent");
  parent->transform().SetPosition(Vec3(10, 0, 0));
  parent->transform().SetRotation(Euler(0, 90, 0));
  parent->transform().SetLocalScale(Vec3(2));
  GameObject* child = s.CreateObject("child", &parent->transform());
  child->transform().SetLocalPosition(Vec3(0, 0, 1));
  // +Z turned 90 degrees about Y is +X; scaled by 2.
  ExpectNear(child->transform().position(), Vec3(12, 0, 0));
  // World (10, 4, 0) lies 4 above the parent, and the parent's scale of 2 halves that to a local y
  // of 2. The turn about Y leaves the height alone.
  child->transform().SetPosition(Vec3(10, 4, 0));
  ExpectNear(child->transform().localPosition(), Vec3(0, 2, 0));

  GameObject* other = s.CreateObject("other");
  other->transform().SetPosition(Vec3(0, 0, 5));
  child->transform().SetParent(&other->transform(), true);
  ExpectNear(child->transform().position(), Vec3(10, 4, 0));
  ExpectNear(child->transform().lossyScale(), Vec3(2));
  child->transform().SetParent(&parent->transform(), false);
  // Passing false keeps the local values, not the place in the world. Under other at (0, 0, 5),
  // world (10, 4, 0) had become local (10, 4, -5), and those numbers now count from the scaled and
  // turned parent.
  ExpectNear(child->transform().localPosition(), Vec3(10, 4, -5));
  EXPECT_EQ(parent->transform().childCount(), 1);
  EXPECT_EQ(other->transform().childCount(), 0);
  child->transform().SetParent(nullptr, true);
  EXPECT_EQ(child->transform().parent(), nullptr);
}

// Every change that can move a transform in the world gives it, and everything below it, a new
// change stamp; a sibling's branch keeps its own.
struct StampCase {
  const char* name;
  // Capturing nothing, each case's lambda converts to this plain function pointer. It gets all
  // three transforms and uses the ones it needs; newParent is a root of its own, so moving parent
  // there does not touch the sibling's branch.
  void (*change)(Transform& grandparent, Transform& parent, Transform& newParent);
};

class TransformStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(TransformStamp, ChangesBelowTheChangeAndNowhereElse) {
  Scene s;
  Transform& grandparent = s.CreateObject("grandparent")->transform();
  Transform& parent = s.CreateObject("parent", &grandparent)->transform();
  Transform& child = s.CreateObject("child", &parent)->transform();
  Transform& sibling = s.CreateObject("sibling", &grandparent)->transform();
  Transform& newParent = s.CreateObject("newParent")->transform();
  const uint64_t childBefore = child.changeStamp();
  const uint64_t siblingBefore = sibling.changeStamp();
  GetParam().change(grandparent, parent, newParent);
  EXPECT_GT(child.changeStamp(), childBefore);
  // The parent's new stamp is held against the child's old one, so this relies on stamps of
  // different transforms being comparable.
  EXPECT_GT(parent.changeStamp(), childBefore);
  EXPECT_EQ(sibling.changeStamp(), siblingBefore) << "only the changed branch moves";
}

INSTANTIATE_TEST_SUITE_P(
    Core, TransformStamp,
    ::testing::Values(
        StampCase{"LocalPosition",
                  [](Transform&, Transform& p, Transform&) { p.SetLocalPosition(Vec3(1, 0, 0)); }},
        StampCase{"LocalRotation", [](Transform&, Transform& p,
                                      Transform&) { p.SetLocalEulerAngles(Vec3(0, 9, 0)); }},
        StampCase{"LocalScale",
                  [](Transform&, Transform& p, Transform&) { p.SetLocalScale(Vec3(2)); }},
        StampCase{"WorldPosition",
                  [](Transform&, Transform& p, Transform&) { p.SetPosition(Vec3(0, 3, 0)); }},
        StampCase{"WorldRotation",
                  [](Transform&, Transform& p, Transform&) { p.SetRotation(Euler(0, 0, 30)); }},
        StampCase{"Rotate", [](Transform&, Transform& p, Transform&) { p.Rotate(Vec3(5, 0, 0)); }},
        StampCase{"ReparentKeepingLocal",
                  [](Transform&, Transform& p, Transform& np) { p.SetParent(&np, false); }},
        StampCase{"ReparentKeepingWorld",
                  [](Transform&, Transform& p, Transform& np) { p.SetParent(&np, true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Transform, AGrandparentsMoveStampsTheWholeBranch) {
  Scene s;
  Transform& top = s.CreateObject("top")->transform();
  Transform& mid = s.CreateObject("mid", &top)->transform();
  Transform& leaf = s.CreateObject("leaf", &mid)->transform();
  const uint64_t before = leaf.changeStamp();
  top.SetLocalPosition(Vec3(0, 0, 1));
  EXPECT_GT(mid.changeStamp(), before);
  EXPECT_GT(leaf.changeStamp(), before);
  // Reading a pose changes nothing.
  const uint64_t after = leaf.changeStamp();
  (void)leaf.position();
  (void)leaf.rotation();
  EXPECT_EQ(leaf.changeStamp(), after);
}

TEST(Transform, ActivityIsOwnFlagAndEveryParents) {
  Scene s;
  GameObject* a = s.CreateObject("a");
  GameObject* b = s.CreateObject("b", &a->transform());
  GameObject* c = s.CreateObject("c", &b->transform());
  b->SetActive(false);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
  // The order matters: a goes off before b comes back on, so c stays inactive through its
  // grandparent although b and c both have their own flag set.
  a->SetActive(false);
  b->SetActive(true);
  EXPECT_FALSE(c->activeInHierarchy());
  a->SetActive(true);
  EXPECT_TRUE(c->activeInHierarchy());
  // Moving an active child under an inactive parent deactivates it.
  GameObject* off = s.CreateObject("off");
  off->SetActive(false);
  c->transform().SetParent(&off->transform());
  EXPECT_FALSE(c->activeInHierarchy());
}

struct Counter : Component {
  int enables = 0, disables = 0, updates = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void Update() { ++updates; }
};

TEST(Component, InactiveAtCreationWakesOnFirstActivationAndDisabledSkipsUpdate) {
  Engine e;
  Scene& s = e.SetScene(std::make_unique<Scene>());
  GameObject* go = s.CreateObject("go");
  // Switched off before the component is added, so OnEnable has to wait for the first activation
  // instead of running at creation.
  go->SetActive(false);
  Counter* c = go->AddComponent<Counter>();
  EXPECT_EQ(c->enables, 0);
  e.Step();
  EXPECT_EQ(c->updates, 0);
  go->SetActive(true);
  EXPECT_EQ(c->enables, 1);
  e.Step();
  EXPECT_EQ(c->updates, 1);
  c->SetEnabled(false);
  EXPECT_EQ(c->disables, 1);
  e.Step();
  EXPECT_EQ(c->updates, 1);
  // The search goes by the object's activity, not the component's enabled flag: the disabled
  // counter is still found here, but once its object is inactive only a search with true returns
  // it.
  EXPECT_EQ(s.FindObjectOfType<Counter>(), c);
  go->SetActive(false);
  EXPECT_EQ(s.FindObjectOfType<Counter>(), nullptr);
  EXPECT_EQ(s.FindObjectOfType<Counter>(true), c);
}

TEST(Engine, FixedStepsAccumulateFromFrameTimeAndLongFramesAreClamped) {
  Engine e;
  Scene& s = e.SetScene(std::make_unique<Scene>());
  struct Fixed : Component {
    int steps = 0;
    float dt = 0;
    void FixedUpdate() {
      ++steps;
      // Read inside the fixed step, the delta is the step's 0.02 s and not the 0.01 s of the frame
      // that triggered it.
      dt = Time::deltaTime();
    }
  };
  Fixed* f = s.CreateObject("f")->AddComponent<Fixed>();
  e.Frame(0.01f);
  EXPECT_EQ(f->steps, 0);
  e.Frame(0.01f);
  EXPECT_EQ(f->steps, 1);
  EXPECT_FLOAT_EQ(f->dt, 0.02f);
  // These 0.05 s hold two steps of 0.02 s, which takes the count from 1 to 3, and carry 0.01 s
  // into the next frame.
  e.Frame(0.05f);
  EXPECT_EQ(f->steps, 3);
  const double before = e.clock().time;
  e.Frame(100.f);  // a stall: clamped to maximumDeltaTime (1/3 s)
  EXPECT_NEAR(e.clock().time - before, e.clock().maximumDeltaTime, 1e-6);
  // 0.01 s left over plus 1/3 s hold exactly 17 more steps of 0.02 s.
  EXPECT_EQ(f->steps, 3 + 17);
}

}  // namespace
}  // namespace eng
