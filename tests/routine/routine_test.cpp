// Timed routines under the real frame loop (0.02 s frames): waits in game seconds, ending with
// their component, stopping, nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/routine/routine.h"
#include "platform/routine/routine_scheduler.h"

namespace eng {
namespace {

// Sets a flag when the routine's frame is destroyed, whichever way it ends.
struct FrameGuard {
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

struct Runner : Component {
  std::vector<std::pair<std::string, double>> log;
  bool frameGone = false;
  bool* gone = &frameGone;

  void Mark(std::string what) { log.emplace_back(std::move(what), Time::time()); }

  Routine Waits(std::vector<float> waits) {
    FrameGuard guard{gone};
    Mark("begin");
    for (float w : waits) {
      co_await WaitForSeconds(w);
      Mark("after " + std::to_string(w));
    }
    Mark("end");
  }

  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      Mark("frame");
    }
  }

  Routine Inner(float w) {
    Mark("inner begin");
    co_await WaitForSeconds(w);
    Mark("inner end");
  }
  Routine Outer() {
    FrameGuard guard{&frameGone};
    co_await Inner(0.1f);
    Mark("between");
    co_await Inner(0.2f);
    Mark("outer end");
  }

  RoutineHandle self;
  Routine StopsItself() {
    Mark("before");
    co_await NextFrame();  // `self` is known from here on
    StopRoutine(self);
    co_await WaitForSeconds(0.1f);
    Mark("never");
  }

  Routine StopsAllAtOnce() {
    Mark("first");
    StopAllRoutines(this);  // while its own first step is running
    co_await NextFrame();
    Mark("never");
  }

  // A chain of `depth` routines, each awaiting the next; the innermost waits `innermostWait`
  // frames (0: none). Notes the deepest and shallowest stack positions its bodies ran at.
  std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
  int chainEnded = 0;
  void NoteStack() {
    const auto at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    lowest = std::min(lowest, at);
    highest = std::max(highest, at);
  }
  Routine Chain(int depth, int innermostWait) {
    NoteStack();
    if (depth > 1) {
      co_await Chain(depth - 1, innermostWait);
    } else {
      for (int i = 0; i < innermostWait; ++i) co_await NextFrame();
    }
    NoteStack();
    ++chainEnded;
  }

  Routine Throws() {
    co_await WaitForSeconds(0.1f);
    throw std::runtime_error("boom");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScene(std::make_unique<Scene>("test"));
    go = engine.activeScene()->CreateObject("runner");
    runner = go->AddComponent<Runner>();
  }
  RoutineScheduler& scheduler() { return engine.System<RoutineScheduler>(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : runner->log) out.push_back(n);
    return out;
  }
  double TimeOf(const std::string& what) const {
    for (auto& [n, t] : runner->log)
      if (n == what) return t;
    return -1;
  }

  Engine engine;
  GameObject* go = nullptr;
  Runner* runner = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenWaitsGameSeconds) {
  engine.Step(5);  // game time 0.1
  RoutineHandle h = StartRoutine(runner, runner->Waits({0.5f, 0.1f, 0.0f}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(h.running());
  engine.Step(24);
  EXPECT_EQ(runner->log.size(), 1u);
  engine.Step(1);
  ASSERT_EQ(runner->log.size(), 2u);
  EXPECT_NEAR(TimeOf("after 0.500000") - TimeOf("begin"), 0.5, 1e-5);
  engine.Step(5);
  EXPECT_NEAR(TimeOf("after 0.100000") - TimeOf("after 0.500000"), 0.1, 1e-5);
  engine.Step(1);  // a zero wait still yields to the next frame
  EXPECT_NEAR(TimeOf("after 0.000000") - TimeOf("after 0.100000"), 0.02, 1e-5);
  EXPECT_EQ(Names().back(), "end");
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(runner->frameGone);
}

TEST_F(RoutineTest, WaitsFollowGameTimeNotFrameCount) {
  StartRoutine(runner, runner->Waits({1.f}));
  for (int i = 0; i < 9; ++i) engine.Frame(0.1f);
  EXPECT_EQ(runner->log.size(), 1u);
  engine.Frame(0.1f);
  EXPECT_EQ(runner->log.size(), 3u);
  // A long stall is clamped by the frame loop: the wait counts the clamped game time.
  runner->log.clear();
  StartRoutine(runner, runner->Waits({0.5f}));
  engine.Frame(10.f);  // clamped to 1/3 s
  EXPECT_EQ(runner->log.size(), 1u);
  engine.Frame(10.f);
  EXPECT_EQ(runner->log.size(), 3u);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  StartRoutine(runner, runner->Frames(3));
  EXPECT_TRUE(runner->log.empty());
  engine.Step();
  EXPECT_EQ(runner->log.size(), 1u);
  engine.Step(5);
  EXPECT_EQ(runner->log.size(), 3u);
}

struct EndCase {
  const char* name;
  void (*end)(GameObject* g, Runner* r);
};

TEST_F(RoutineTest, EndsWithItsComponent) {
  const EndCase cases[] = {
      {"object destroyed", [](GameObject* g, Runner*) { g->scene().Destroy(g); }},
      {"component destroyed", [](GameObject* g, Runner* r) { g->scene().Destroy(r); }},
      {"object deactivated", [](GameObject* g, Runner*) { g->SetActive(false); }},
      {"parent deactivated",
       [](GameObject* g, Runner*) { g->transform().parent()->gameObject().SetActive(false); }},
      {"component disabled", [](GameObject*, Runner* r) { r->SetEnabled(false); }},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine local;
    Scene& s = local.SetScene(std::make_unique<Scene>("ends"));
    GameObject* parent = s.CreateObject("parent");
    GameObject* g = s.CreateObject("runner", &parent->transform());
    Runner* r = g->AddComponent<Runner>();
    Runner* bystander = s.CreateObject("bystander")->AddComponent<Runner>();
    bool gone = false;  // outlives the runner, which may be freed
    r->gone = &gone;
    Ref<Runner> ref(r);
    RoutineHandle h = StartRoutine(r, r->Waits({1.f}));
    RoutineHandle b = StartRoutine(bystander, bystander->Waits({1.f}));
    local.Step(25);
    c.end(g, r);
    local.Step();
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(gone);  // its frame was destroyed, not leaked
    EXPECT_TRUE(b.running());
    if (ref) {  // reactivating does not bring it back
      g->SetActive(true);
      parent->SetActive(true);
      r->SetEnabled(true);
      local.Step(60);
      EXPECT_EQ(r->log.size(), 1u);
    }
    local.Step(30);
    EXPECT_EQ(bystander->log.size(), 3u);
  }
}

TEST_F(RoutineTest, RefusesAComponentThatIsNotActiveAndEnabled) {
  LogCapture log;
  go->SetActive(false);
  RoutineHandle h = StartRoutine(runner, runner->Waits({0.1f}));
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(runner->log.empty());  // the body never ran
  EXPECT_TRUE(log.Contains("cannot start", LogLevel::Warning));
  RoutineHandle none = StartRoutine(nullptr, runner->Waits({0.1f}));
  EXPECT_FALSE(none.running());
}

TEST_F(RoutineTest, StopRoutineAndStopAll) {
  GameObject* otherGo = engine.activeScene()->CreateObject("other");
  Runner* other = otherGo->AddComponent<Runner>();
  RoutineHandle a = StartRoutine(runner, runner->Waits({0.1f}));
  RoutineHandle b = StartRoutine(runner, runner->Frames(100));
  RoutineHandle c = StartRoutine(other, other->Waits({0.1f}));
  StopRoutine(a);
  EXPECT_FALSE(a.running());
  EXPECT_TRUE(runner->frameGone);  // destroyed at once
  StopAllRoutines(runner);
  EXPECT_FALSE(b.running());
  EXPECT_TRUE(c.running());
  engine.Step(10);
  EXPECT_EQ(runner->log.size(), 1u);  // "begin" of a only
  EXPECT_EQ(other->log.size(), 3u);
  StopRoutine(a);  // stale: no-op
  EXPECT_EQ(scheduler().runningCount(), 0u);
}

TEST_F(RoutineTest, StoppingItselfEndsAtItsNextWait) {
  runner->self = StartRoutine(runner, runner->StopsItself());
  EXPECT_TRUE(runner->self.running());
  engine.Step();
  EXPECT_FALSE(runner->self.running());
  RoutineHandle h = StartRoutine(runner, runner->StopsAllAtOnce());
  EXPECT_FALSE(h.running());
  engine.Step(10);
  EXPECT_EQ(Names(), (std::vector<std::string>{"before", "first"}));
}

TEST_F(RoutineTest, NestedRoutinesRunInsideTheirParent) {
  RoutineHandle h = StartRoutine(runner, runner->Outer());
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner begin"}));
  engine.Step(20);
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner begin", "inner end", "between", "inner begin",
                                               "inner end", "outer end"}));
  EXPECT_NEAR(TimeOf("outer end"), 0.3, 1e-5);
  EXPECT_FALSE(h.running());

  // Destroying the owner during the nested wait ends both frames.
  runner->log.clear();
  runner->frameGone = false;
  StartRoutine(runner, runner->Outer());
  engine.Step(2);
  runner->SetEnabled(false);
  engine.Step(20);
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner begin"}));
  EXPECT_TRUE(runner->frameGone);
}

// Entering and leaving a nested routine never deepens the call stack, however long the chain:
// a chain far deeper than the stack could hold as nested calls runs down and back up, both when
// the innermost returns at once and when it waits first.
TEST_F(RoutineTest, DeepChainsOfNestedRoutinesUseNoStackPerLevel) {
  constexpr int kDepth = 200000;
  for (int wait : {0, 2}) {
    SCOPED_TRACE(wait);
    runner->lowest = UINTPTR_MAX;
    runner->highest = 0;
    runner->chainEnded = 0;
    RoutineHandle h = StartRoutine(runner, runner->Chain(kDepth, wait));
    engine.Step(wait + 1);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(runner->chainEnded, kDepth);
    // Every body ran from the scheduler's loop: the spread is a few frames, not one per level.
    EXPECT_LT(runner->highest - runner->lowest, 4096u);
  }
  // A chain stopped halfway down is destroyed whole.
  RoutineHandle h = StartRoutine(runner, runner->Chain(1000, 5));
  runner->chainEnded = 0;
  engine.Step();
  StopRoutine(h);
  engine.Step(10);
  EXPECT_EQ(runner->chainEnded, 0);
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithAnError) {
  LogCapture log;
  RoutineHandle h = StartRoutine(runner, runner->Throws());
  engine.Step(10);
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(log.Contains("boom", LogLevel::Error));
}

// A routine that starts routines, including on a component destroyed meanwhile.
struct Spawner : Component {
  int finished = 0;
  Routine Child() {
    co_await WaitForSeconds(0.05f);
    ++finished;
  }
  Routine Parent(int n) {
    for (int i = 0; i < n; ++i) {
      StartRoutine(this, Child());
      co_await NextFrame();
    }
  }
};

TEST_F(RoutineTest, RoutinesStartingRoutinesAndSceneReload) {
  Spawner* s = go->AddComponent<Spawner>();
  StartRoutine(s, s->Parent(300));  // grows the slot table while routines run
  engine.Step(310);
  EXPECT_EQ(s->finished, 300);
  EXPECT_EQ(scheduler().runningCount(), 0u);

  StartRoutine(s, s->Parent(50));
  engine.Step(5);
  EXPECT_GT(scheduler().runningCount(), 0u);
  engine.SetScene(std::make_unique<Scene>("next"));  // the old scene's components are gone
  engine.Step();
  EXPECT_EQ(scheduler().runningCount(), 0u);
}

// Starts one routine from its Start or from its first Update, waiting a frame or zero seconds,
// and notes the frame numbers it began and resumed in.
struct StartsDuringAFrame : Component {
  bool fromStart = true;
  bool zeroSeconds = false;
  bool started = false;
  int beganIn = -1, resumedIn = -1;

  Routine Wait() {
    beganIn = Time::frameCount();
    if (zeroSeconds)
      co_await WaitForSeconds(0.f);
    else
      co_await NextFrame();
    resumedIn = Time::frameCount();
  }
  void Start() override {
    if (fromStart) Begin();
  }
  void Update() {
    if (!fromStart) Begin();
  }
  void Begin() {
    if (started) return;
    started = true;
    StartRoutine(this, Wait());
  }
};

// A routine started inside a frame (from Start or Update, before the routines are resumed) has
// its next-frame or zero wait over on the next frame, never later in the frame it began in.
TEST_F(RoutineTest, RoutinesStartedDuringAFrameResumeOnTheNextFrame) {
  const struct {
    const char* name;
    bool fromStart, zeroSeconds;
  } cases[] = {{"Start, next frame", true, false},
               {"Start, zero seconds", true, true},
               {"Update, next frame", false, false},
               {"Update, zero seconds", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.Step(2);
    auto* r = engine.activeScene()->CreateObject(c.name)->AddComponent<StartsDuringAFrame>();
    r->fromStart = c.fromStart;
    r->zeroSeconds = c.zeroSeconds;
    engine.Step();
    ASSERT_GT(r->beganIn, 0);
    EXPECT_EQ(r->resumedIn, -1);  // not within the frame it began in
    engine.Step();
    EXPECT_EQ(r->resumedIn, r->beganIn + 1);
  }
}

}  // namespace
}  // namespace eng
