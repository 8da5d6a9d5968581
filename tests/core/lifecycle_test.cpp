/*
 * Follows objects and components from creation to release: the order of their callbacks, delayed
 * destruction, and what a scene load keeps. Probe components write each callback to a global log,
 * which the tests clear before the part they want to compare. Ref handles show when an object is
 * really freed, which is later than the call to Destroy. The last test watches the table behind
 * those handles grow and reuse its slots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace eng {
namespace {

// Shared by every Probe, so SetUp clears it to keep one test's calls out of the next.
std::vector<std::string> g_calls;

struct Probe : Component {
  std::string tag;
  explicit Probe(std::string t) : tag(std::move(t)) {}
  void Awake() override { g_calls.push_back(tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void Update() { g_calls.push_back(tag + ".Update"); }
  void FixedUpdate() { g_calls.push_back(tag + ".FixedUpdate"); }
  void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

// Two components on the root and one on a child, so the log shows order within an object as well
// as from parent to child.
GameObject* TwoLevelTemplate(Scene& s) {
  GameObject* root = s.CreateObject("root");
  root->AddComponent<Probe>("a");
  root->AddComponent<Probe>("b");
  GameObject* child = s.CreateObject("child", &root->transform());
  child->AddComponent<Probe>("c");
  return root;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    engine.SetScene(std::make_unique<Scene>("test"));
  }
  Scene& scene() { return *engine.activeScene(); }
  Engine engine;
};

// Each component gets Awake and OnEnable together before the next one wakes. In the first frame
// every Start comes before any FixedUpdate, and those before any Update. Turning the root off
// reaches the child too, and stops the updates.
TEST_F(LifecycleTest, InstantiateWakesWholeHierarchyThenStartsBeforeFirstUpdate) {
  GameObject* root = scene().Instantiate(TwoLevelTemplate, Vec3(1, 2, 3), Identity());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable",
                                               "c.Awake", "c.OnEnable"}));
  EXPECT_EQ(root->transform().position(), Vec3(1, 2, 3));
  g_calls.clear();
  engine.Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "b.Start", "c.Start", "a.FixedUpdate",
                                               "b.FixedUpdate", "c.FixedUpdate", "a.Update",
                                               "b.Update", "c.Update"}));
  g_calls.clear();
  root->SetActive(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "b.OnDisable", "c.OnDisable"}));
  g_calls.clear();
  engine.Step();
  EXPECT_TRUE(g_calls.empty());
  root->SetActive(true);
  g_calls.clear();
  Ref<GameObject> handle = root;
  // Taken before the destroy, to show that freeing the root also frees the components of its
  // child.
  Ref<Component> child = root->transform().GetChild(0)->gameObject().GetComponent<Probe>();
  scene().Destroy(root);
  EXPECT_TRUE(root->destroyed());
  EXPECT_TRUE(handle);  // freed only at the end of the frame
  engine.Step();
  EXPECT_FALSE(handle);
  EXPECT_FALSE(child);
  EXPECT_EQ(g_calls.back(), "c.OnDestroy");
}

TEST_F(LifecycleTest, DelayedDestroyWaitsItsTime) {
  GameObject* go = scene().CreateObject("x");
  Ref<GameObject> h = go;
  scene().Destroy(go, 0.1f);
  engine.Step(4);  // 0.08 s
  EXPECT_TRUE(h);
  engine.Step(1);  // 0.1 s as summed from float frame times: due now, not a frame later
  EXPECT_FALSE(h);
}

// A marker with no behaviour: the scene builder looks for it to learn whether the kept object is
// already there.
struct Survivor : Component {};

TEST_F(LifecycleTest, ReloadKeepsSurvivorsAndRebuildsTheRest) {
  int builds = 0;
  engine.RegisterScene("level", [&](Scene& s) {
    ++builds;
    s.CreateObject("plain");
    // The builder runs on every load, so without this check a reload would make a second "keep".
    if (!s.FindObjectOfType<Survivor>()) {
      GameObject* keep = s.CreateObject("keep");
      keep->AddComponent<Survivor>();
      s.DontDestroyOnLoad(keep);
    }
  });
  engine.LoadScene("level");
  Ref<GameObject> keep = engine.activeScene()->Find("keep");
  Ref<GameObject> plain = engine.activeScene()->Find("plain");
  engine.ReloadActiveScene();
  engine.Step();
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(keep);
  EXPECT_FALSE(plain);
  // The survivor now belongs to the rebuilt scene, not the one it was created in.
  EXPECT_EQ(&keep->scene(), engine.activeScene());
  EXPECT_NE(engine.activeScene()->Find("plain"), nullptr);
}

TEST_F(LifecycleTest, ASurvivorKeepsItsPendingStartAndDelayedDestroyAcrossALoad) {
  engine.RegisterScene("level", [](Scene&) {});
  GameObject* keep = scene().CreateObject("keep");
  keep->AddComponent<Probe>("k");  // awake and enabled now; Start waits for the first frame
  scene().DontDestroyOnLoad(keep);
  GameObject* gone = scene().CreateObject("gone");
  scene().DontDestroyOnLoad(gone);
  Ref<GameObject> goneRef = gone;
  scene().Destroy(gone, 0.1f);
  engine.LoadScene("level");
  // Drops the Awake and OnEnable logged at creation; the comparison below then shows that the load
  // did not cause them again.
  g_calls.clear();
  engine.Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"k.Start", "k.FixedUpdate", "k.Update"}));
  // With the step above this makes four, 0.08 s of the 0.1 s delay. The fifth step reaches it, so
  // the load neither restarted nor dropped the wait.
  engine.Step(3);
  EXPECT_TRUE(goneRef);
  engine.Step(1);
  EXPECT_FALSE(goneRef);
}

// The reference table grows in fixed steps with the most objects alive at once and keeps its size
// when they are replaced; references resolve on every step and read as gone once freed.
TEST(RefTable, GrowsWithThePeakInStepsAndReusesItsSlots) {
  // Objects already alive in the process hold slots too, so the bounds are counted from here.
  const size_t live = detail::LiveObjectCount();
  std::vector<std::unique_ptr<Scene>> scenes;
  std::vector<Ref<GameObject>> refs;
  auto fill = [&](int n) {
    scenes.push_back(std::make_unique<Scene>("refs"));
    for (int i = 0; i < n; ++i) refs.emplace_back(scenes.back()->CreateObject("o"));
  };
  fill(3000);
  const size_t peak = detail::RefSlotCapacity();
  EXPECT_GE(peak, live + 3000);
  EXPECT_LT(peak, live + 3000 + 2048);  // one step past the need, not a doubling
  for (auto& r : refs) ASSERT_TRUE(r);
  for (int round = 0; round < 5; ++round) {
    // Destroying the scenes frees their objects, and every reference must then read as empty.
    scenes.clear();
    for (auto& r : refs) ASSERT_FALSE(r);
    refs.clear();
    fill(3000);
    for (auto& r : refs) ASSERT_TRUE(r);
    // Five more rounds of 3000 objects fit in the same table only if freed slots are used again.
    EXPECT_EQ(detail::RefSlotCapacity(), peak);
  }
}

}  // namespace
}  // namespace eng
