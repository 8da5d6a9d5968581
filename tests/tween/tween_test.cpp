// Tweens and sequences driven by the real frame loop, in frames of 0.01 s so that the sample
// times below fall on frame boundaries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_manager.h"
#include "tests/support/expect_assert.h"

namespace eng {
namespace {

constexpr float kEps = 1e-5f;
constexpr float kStep = 0.01f;
constexpr float kAngleEps = 0.1f;  // degrees; Angle() goes through acos, coarse near 0

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.clock().fixedDeltaTime = kStep;
    engine.SetScene(std::make_unique<Scene>("test"));
  }
  Scene& scene() { return *engine.activeScene(); }
  GameObject* Make(const char* name = "obj") { return scene().CreateObject(name); }
  // Steps the whole frames covering `seconds`.
  void Run(float seconds) { engine.Step(static_cast<int>(seconds / kStep + 0.5f)); }
  TweenManager& manager() { return engine.System<TweenManager>(); }

  Engine engine;
};

// A float owned by a component, so tweens of it can name a target.
struct Value : Component {
  float v = 0.f;
};

TEST_F(TweenTest, PlaysAtOnceWithOutQuadFromTheValueAtItsStart) {
  GameObject* go = Make();
  int completions = 0;
  Tween t = DOScale(go->transform(), Vec3(2.f), 1.f).OnComplete([&] { ++completions; });
  go->transform().SetLocalScale(Vec3(0.f));  // changed before the tween's first update
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsStarted());
  Run(0.5f);
  EXPECT_TRUE(t.IsStarted());
  EXPECT_NEAR(go->transform().localScale().x, 2.f * 0.75f, kEps);  // OutQuad(0.5) = 0.75
  Run(0.48f);
  EXPECT_EQ(completions, 0);
  Run(0.02f);
  EXPECT_EQ(go->transform().localScale(), Vec3(2.f));  // exactly the end value
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  Run(1.f);
  EXPECT_EQ(completions, 1);
}

// A component that starts a tween in its first Update and records game times.
struct Starter : Component {
  float duration = 0.2f;
  double started = -1, completed = -1;
  void Update() {
    if (started >= 0) return;
    started = Time::time();
    DOScale(transform(), transform().localScale(), duration).OnComplete([this] {
      completed = Time::time();
    });
  }
};

TEST_F(TweenTest, DurationIsGameTimeFromTheFrameOfCreation) {
  // The press delay: a tween of the scale to itself is a plain 0.2 s wait.
  Starter* s = Make()->AddComponent<Starter>();
  engine.Step(3);
  ASSERT_GE(s->started, 0);
  Run(0.14f);
  EXPECT_LT(s->completed, 0);
  Run(0.1f);
  EXPECT_NEAR(s->completed - s->started, 0.2, 1e-5);
  EXPECT_EQ(s->transform().localScale(), Vec3(1.f));  // a wait changes nothing
}

TEST_F(TweenTest, DelayDefersTheStartAndTheReadOfTheStartValue) {
  GameObject* go = Make();
  Tween t = DOLocalMove(go->transform(), Vec3(1, 0, 0), 0.2f).SetDelay(0.1f).SetEase(Ease::Linear);
  Run(0.06f);
  EXPECT_FALSE(t.IsStarted());
  go->transform().SetLocalPosition(Vec3(5, 0, 0));
  Run(0.04f);  // delay over: starts from 5
  Run(0.1f);
  EXPECT_NEAR(go->transform().localPosition().x, 3.f, kEps);
  Run(0.1f);
  EXPECT_EQ(go->transform().localPosition().x, 1.f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  GameObject* go = Make();
  go->transform().SetLocalPosition(Vec3(0, 0, 1));
  DOLocalMove(go->transform(), Vec3(0, 0, -1.2f), 0.55f).SetRelative();
  Run(0.6f);
  EXPECT_NEAR(go->transform().localPosition().z, -0.2f, kEps);
}

TEST_F(TweenTest, WorldMoveAndRotationUnderARotatedParent) {
  GameObject* parent = Make("parent");
  parent->transform().SetPosition(Vec3(10, 0, 0));
  parent->transform().SetRotation(Euler(0, 90, 0));
  GameObject* child = scene().CreateObject("child", &parent->transform());
  DOMove(child->transform(), Vec3(1.33f, 4.44f, 7.51f), 1.5f);
  DORotate(child->transform(), Vec3(40, -27.4f, 0), 2.f);
  Run(2.f);
  Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 1.33f, 1e-4f);
  EXPECT_NEAR(p.y, 4.44f, 1e-4f);
  EXPECT_NEAR(p.z, 7.51f, 1e-4f);
  EXPECT_LT(Angle(child->transform().rotation(), Euler(40, -27.4f, 0)), kAngleEps);
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
  GameObject* go = Make();
  go->transform().SetLocalRotation(Euler(0, 350, 0));
  DOLocalRotate(go->transform(), Vec3(0, 10, 0), 1.f).SetEase(Ease::Linear);
  Run(0.5f);
  // Halfway through the 20 degree turn across 0, not 170 degrees the long way round.
  EXPECT_LT(Angle(go->transform().localRotation(), Identity()), kAngleEps);
  Run(0.5f);
  EXPECT_LT(Angle(go->transform().localRotation(), Euler(0, 10, 0)), kAngleEps);
}

TEST_F(TweenTest, ColourInterpolatesAllFourChannels) {
  Color c(0.f, 0.2f, 1.f, 1.f);
  To([&] { return c; }, [&](Color v) { c = v; }, Color(1.f, 1.f, 1.f, 0.f), 1.f)
      .SetEase(Ease::Linear);
  Run(0.25f);
  EXPECT_NEAR(c.r, 0.25f, kEps);
  EXPECT_NEAR(c.g, 0.4f, kEps);
  EXPECT_NEAR(c.b, 1.f, kEps);
  EXPECT_NEAR(c.a, 0.75f, kEps);
}

TEST_F(TweenTest, Vec2SizeTweenKeepsItsOtherComponent) {
  Vec2 size(300.f, 50.f);
  To([&] { return size; }, [&](Vec2 v) { size = v; }, Vec2(0.f, 50.f), 1.f).SetEase(Ease::OutBack);
  float lowest = 1e9f;
  for (int i = 0; i < 100; ++i) {
    engine.Step();
    lowest = std::min(lowest, size.x);
    EXPECT_EQ(size.y, 50.f);
  }
  EXPECT_LT(lowest, 0.f);  // OutBack overshoots past zero width before settling
  EXPECT_EQ(size.x, 0.f);
}

// The overshoot given to SetEase reaches the ease: OutBack(0.5) = 0.875 + 0.125 * overshoot, so
// no overshoot is the plain cubic and the default lands 8.8 % past the halfway mark.
TEST_F(TweenTest, BackEaseTakesTheOvershootGivenToTheTween) {
  const struct {
    float overshoot, atHalf;
  } cases[] = {{0.f, 0.875f}, {kDefaultOvershoot, 1.0876975f}, {3.f, 1.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overshoot);
    float v = 0.f;
    To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f).SetEase(Ease::OutBack, c.overshoot);
    Run(0.5f);
    EXPECT_NEAR(v, c.atHalf, 1e-4f);
    Run(0.5f);
    EXPECT_EQ(v, 1.f);
  }
  float v = 0.f;  // and without an overshoot named, the default
  To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f).SetEase(Ease::OutBack);
  Run(0.5f);
  EXPECT_NEAR(v, 1.0876975f, 1e-4f);
}

// However many slots have held a sequence, the child lists the pool keeps for reuse stay within a
// fixed bound: a burst of sequences, plain tweens reusing their slots, and a long sequence, round
// after round, never leave more than the spare lists behind.
TEST_F(TweenTest, ThePoolKeepsABoundedAmountOfSequenceStorage) {
  GameObject* go = Make();
  const size_t bound = TweenManager::kSpareLists * TweenManager::kSpareListLength;
  size_t afterFirstRound = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 600; ++i)
      DOSequence()
          .Append(DOScale(go->transform(), Vec3(1.f), 0.05f))
          .Append(DOScale(go->transform(), Vec3(2.f), 0.05f))
          .Append(DOScale(go->transform(), Vec3(0.f), 0.05f));
    Sequence longOne = DOSequence();
    for (int i = 0; i < 100; ++i) longOne.Append(DOScale(go->transform(), Vec3(1.f), 0.001f));
    Run(0.3f);
    EXPECT_EQ(manager().activeCount(), 0u);
    EXPECT_LE(manager().childCapacity(), bound);
    for (int i = 0; i < 900; ++i) DOScale(go->transform(), Vec3(1.f), 0.05f);  // the same slots
    Run(0.1f);
    EXPECT_LE(manager().childCapacity(), bound);
    if (round == 0) afterFirstRound = manager().childCapacity();
    EXPECT_EQ(manager().childCapacity(), afterFirstRound);  // a plateau, not a slow climb
  }
  // Kept lists serve the next sequences whole.
  Sequence again = DOSequence();
  again.Append(DOScale(go->transform(), Vec3(1.f), 0.1f));
  Run(0.2f);
  EXPECT_EQ(go->transform().localScale(), Vec3(1.f));
}

// An endless loop of tweens whose objects are all gone has nothing left to do: it stops quietly
// and frees its slot, so a scene reloaded level after level does not pile up dead loops. A loop
// that still has a callback, or one living tween, goes on.
TEST_F(TweenTest, AnEndlessSequenceStopsOnceAllItsTargetsAreGone) {
  GameObject* beating = Make("beating");
  GameObject* other = Make("other");
  Sequence orphan = DOSequence();
  orphan.Append(DOScale(beating->transform(), Vec3(2.f), 0.1f))
      .Append(DOScale(beating->transform(), Vec3(1.f), 0.1f))
      .SetLoops(-1, LoopType::Restart);
  Sequence mixed = DOSequence();
  mixed.Append(DOScale(beating->transform(), Vec3(2.f), 0.1f))
      .Append(DOScale(other->transform(), Vec3(2.f), 0.1f))
      .SetLoops(-1, LoopType::Restart);
  int calls = 0;
  Sequence withCallback = DOSequence();
  withCallback.Append(DOScale(beating->transform(), Vec3(2.f), 0.1f))
      .AppendCallback([&] { ++calls; })
      .SetLoops(-1, LoopType::Restart);
  bool completed = false;
  orphan.OnComplete([&] { completed = true; });
  Run(0.5f);
  EXPECT_EQ(manager().activeCount(), 3u);
  scene().Destroy(beating);
  Run(0.5f);
  EXPECT_FALSE(orphan.IsActive());
  EXPECT_FALSE(completed);  // stopped, never completed
  EXPECT_TRUE(mixed.IsActive());
  EXPECT_TRUE(withCallback.IsActive());
  const int before = calls;
  Run(0.5f);
  EXPECT_GT(calls, before);
  EXPECT_EQ(manager().activeCount(), 2u);
}

TEST_F(TweenTest, AuthoredCurveEase) {
  // A wobble that goes out and comes back: the value ends where it started.
  AnimationCurve wobble{{0.f, 0.f, 0.f, 0.f}, {0.5f, 1.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}};
  float v = 2.f;
  int done = 0;
  To([&] { return v; }, [&](float x) { v = x; }, 4.f, 1.f).SetEase(wobble).OnComplete([&] {
    ++done;
  });
  Run(0.5f);
  EXPECT_NEAR(v, 4.f, kEps);
  Run(0.5f);
  EXPECT_NEAR(v, 2.f, kEps);
  EXPECT_EQ(done, 1);
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  std::vector<std::pair<float, float>> samples;  // (time, value) for a linear 0 -> 1 over 1 s
  float final;
};

TEST_F(TweenTest, LoopTypes) {
  const LoopCase cases[] = {
      {"restart", 3, LoopType::Restart, {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.25f, 0.25f}}, 1.f},
      {"yoyo", 2, LoopType::Yoyo, {{0.5f, 0.5f}, {1.25f, 0.75f}, {1.75f, 0.25f}}, 0.f},
      {"yoyo odd", 3, LoopType::Yoyo, {{1.5f, 0.5f}, {2.25f, 0.25f}}, 1.f},
      {"incremental", 2, LoopType::Incremental, {{0.5f, 0.5f}, {1.5f, 1.5f}}, 2.f},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine local;
    local.clock().fixedDeltaTime = kStep;
    local.SetScene(std::make_unique<Scene>("loops"));
    float v = 0.f;
    int done = 0;
    To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnComplete([&] { ++done; });
    float now = 0.f;
    for (auto [time, value] : c.samples) {
      local.Step(static_cast<int>((time - now) / kStep + 0.5f));
      now = time;
      EXPECT_NEAR(v, value, kEps) << "at " << time;
      EXPECT_EQ(done, 0);
    }
    local.Step(static_cast<int>((c.loops - now) / kStep + 0.5f));
    EXPECT_EQ(v, c.final);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  float v = 0.f;
  bool done = false;
  Tween t = To([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.3f).SetLoops(-1).OnComplete([&] {
    done = true;
  });
  Run(10.f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(done);
}

TEST_F(TweenTest, KillStopsWhereItIsAndNeverCompletes) {
  GameObject* go = Make();
  bool done = false;
  Tween t = DOScale(go->transform(), Vec3(3.f), 1.f).OnComplete([&] { done = true; });
  Run(0.5f);
  Vec3 mid = go->transform().localScale();
  Kill(t);
  EXPECT_FALSE(t.IsActive());
  Run(1.f);
  EXPECT_EQ(go->transform().localScale(), mid);
  EXPECT_FALSE(done);
  Kill(t);  // a second kill is a no-op
}

TEST_F(TweenTest, StaleHandleDoesNotReachATweenReusingItsSlot) {
  float a = 0.f, b = 0.f;
  Tween first = To([&] { return a; }, [&](float x) { a = x; }, 1.f, 0.02f);
  engine.Step(2);
  ASSERT_FALSE(first.IsActive());
  Tween second = To([&] { return b; }, [&](float x) { b = x; }, 1.f, 1.f);
  EXPECT_EQ(second.index(), first.index());  // the slot is reused ...
  Kill(first);                               // ... but the old handle names nothing
  first.SetLoops(5).OnComplete([] { FAIL() << "settings through a stale handle"; });
  EXPECT_TRUE(second.IsActive());
  Run(1.f);
  EXPECT_EQ(b, 1.f);
}

TEST_F(TweenTest, KillTargetKillsAllAndOnlyThatTargetsTweens) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int done = 0;
  DOScale(a->transform(), Vec3(2.f), 1.f).OnComplete([&] { ++done; });
  DOLocalMove(a->transform(), Vec3(1.f), 1.f).OnComplete([&] { ++done; });
  Tween other = DOScale(b->transform(), Vec3(2.f), 1.f).OnComplete([&] { ++done; });
  Value* val = a->AddComponent<Value>();
  Tween generic =
      To([val] { return val->v; }, [val](float x) { val->v = x; }, 1.f, 1.f).SetTarget(val);
  Run(0.5f);
  Vec3 scale = a->transform().localScale();
  EXPECT_EQ(KillTarget(a->transform()), 2);
  EXPECT_EQ(KillTarget(a->transform()), 0);
  EXPECT_TRUE(other.IsActive());
  EXPECT_TRUE(generic.IsActive());  // the component is a different target from the transform
  EXPECT_EQ(KillTarget(val), 1);
  Run(1.f);
  EXPECT_EQ(a->transform().localScale(), scale);
  EXPECT_EQ(done, 1);  // only b's tween
}

TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
  GameObject* go = Make();
  Value* val = go->AddComponent<Value>();
  int done = 0, writesAfterDestroy = 0;
  bool destroyed = false;
  DOScale(go->transform(), Vec3(2.f), 1.f).OnComplete([&] { ++done; });
  To([val] { return val->v; },
     [&, val](float x) {
       if (destroyed) ++writesAfterDestroy;
       val->v = x;
     },
     1.f, 1.f)
      .SetTarget(val)
      .OnComplete([&] { ++done; });
  Run(0.5f);
  scene().Destroy(go);
  engine.Step();  // freed at the end of this frame
  destroyed = true;
  Run(1.f);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(writesAfterDestroy, 0);
  EXPECT_EQ(manager().activeCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayKillCreateAndChain) {
  // The message pop: three tweens, each started by the completion of the one before.
  GameObject* go = Make();
  go->transform().SetLocalScale(Vec3(0.f));
  Transform& tr = go->transform();
  double end = -1;
  DOScale(tr, Vec3(1.f), 0.5f).SetEase(Ease::OutBack).OnComplete([&] {
    DOScale(tr, Vec3(1.f), 1.f).OnComplete([&] {
      DOScale(tr, Vec3(0.f), 0.5f).SetEase(Ease::InBack).OnComplete([&] { end = Time::time(); });
    });
  });
  Run(1.5f);
  EXPECT_EQ(tr.localScale(), Vec3(1.f));
  Run(0.5f);
  EXPECT_NEAR(end, 2.0, 1e-5);
  EXPECT_EQ(tr.localScale(), Vec3(0.f));

  // A completion that kills everything, itself included, and one that floods the pool.
  float v = 0.f;
  Tween self;
  self = To([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.1f).OnComplete([&] {
    Kill(self);
    KillAll();
    for (int i = 0; i < 3000; ++i) To([&] { return v; }, [&](float x) { v = x; }, 2.f, 0.1f);
  });
  To([&] { return v; }, [&](float x) { v = x; }, 1.f, 5.f);
  Run(0.1f);
  EXPECT_EQ(manager().activeCount(), 3000u);
  Run(0.2f);
  EXPECT_EQ(v, 2.f);
  EXPECT_EQ(manager().activeCount(), 0u);
}

// ---- sequences ------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceAppendJoinTiming) {
  // The collect button's idle loop: append scale 0.4 s, join rotate 1 s, append scale 0.5 s.
  GameObject* go = Make();
  Transform& btn = go->transform();
  btn.SetLocalScale(Vec3(0.f));
  std::vector<std::pair<std::string, double>> events;
  auto mark = [&](const char* what) {
    return [&, what] { events.emplace_back(what, Time::time()); };
  };
  Sequence s = DOSequence();
  s.Append(DOScale(btn, Vec3(1.f), 0.4f).SetEase(Ease::Linear).OnComplete(mark("grow")))
      .Join(DOLocalRotate(btn, Vec3(0, 0, -2), 1.f).OnComplete(mark("turn")))
      .Append(DOScale(btn, Vec3(0.5f), 0.5f).SetEase(Ease::Linear).OnComplete(mark("shrink")))
      .OnComplete(mark("sequence"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Run(0.2f);
  EXPECT_NEAR(btn.localScale().x, 0.5f, kEps);
  Run(1.05f);  // 1.25 s: the last step started from 1 at 1.0 s
  EXPECT_NEAR(btn.localScale().x, 0.75f, kEps);
  Run(0.25f);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].first, "grow");
  EXPECT_NEAR(events[0].second, 0.4, 1e-5);
  EXPECT_EQ(events[1].first, "turn");
  EXPECT_NEAR(events[1].second, 1.0, 1e-5);
  EXPECT_EQ(events[2].first, "shrink");
  EXPECT_NEAR(events[2].second, 1.5, 1e-5);
  EXPECT_EQ(events[3].first, "sequence");
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(btn.localScale(), Vec3(0.5f));
}

TEST_F(TweenTest, SequenceIntervalsCallbacksAndInsert) {
  std::vector<std::pair<int, double>> calls;
  float v = 0.f;
  Sequence s = DOSequence();
  s.AppendCallback([&] { calls.emplace_back(0, Time::time()); })
      .AppendInterval(0.3f)
      .AppendCallback([&] { calls.emplace_back(1, Time::time()); })
      .Insert(1.f, To([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f))
      .InsertCallback(0.5f, [&] { calls.emplace_back(2, Time::time()); });
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Run(1.f);
  EXPECT_EQ(v, 0.f);
  Run(0.5f);
  EXPECT_EQ(v, 1.f);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].first, 0);
  EXPECT_NEAR(calls[0].second, kStep, 1e-5);  // the first frame the sequence plays
  EXPECT_EQ(calls[1].first, 1);
  EXPECT_NEAR(calls[1].second, 0.3, 1e-5);
  EXPECT_EQ(calls[2].first, 2);
  EXPECT_NEAR(calls[2].second, 0.5, 1e-5);
}

TEST_F(TweenTest, RestartLoopRewindsAndFiresNestedCompletionsEachLoop) {
  // A pulse: grow, shrink back, rest; looped forever from its beginning.
  GameObject* go = Make();
  Transform& tr = go->transform();
  int grows = 0, loopsDone = 0;
  Sequence s = DOSequence();
  s.Append(DOScale(tr, Vec3(1.5f), 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++grows; }))
      .Append(DOScale(tr, Vec3(1.f), 0.4f).SetEase(Ease::Linear))
      .AppendInterval(0.1f)
      .SetLoops(-1)
      .OnComplete([&] { ++loopsDone; });
  Run(0.25f);
  EXPECT_NEAR(tr.localScale().x, 1.25f, kEps);
  Run(1.f);  // 1.25 s: second loop, same point
  EXPECT_NEAR(tr.localScale().x, 1.25f, kEps);
  Run(2.f);  // 3.25 s
  EXPECT_NEAR(tr.localScale().x, 1.25f, kEps);
  EXPECT_EQ(grows, 3);  // at 0.5, 1.5 and 2.5 s
  EXPECT_EQ(loopsDone, 0);
  Kill(s);  // stops mid-grow; nothing restores the scale
  Run(1.f);
  EXPECT_NEAR(tr.localScale().x, 1.25f, kEps);
  EXPECT_EQ(grows, 3);
}

TEST_F(TweenTest, NestedDelaysLoopsAndSequences) {
  // Inner: a 0.1 s delay, then 2 loops of 0.2 s; then a nested sequence of one 0.3 s step.
  float a = 0.f, b = 0.f;
  double innerEnd = -1, nestedEnd = -1, outerEnd = -1;
  Sequence nested = DOSequence();
  nested.Append(To([&] { return b; }, [&](float x) { b = x; }, 3.f, 0.3f).SetEase(Ease::Linear))
      .OnComplete([&] { nestedEnd = Time::time(); });
  Sequence outer = DOSequence();
  outer
      .Append(To([&] { return a; }, [&](float x) { a = x; }, 1.f, 0.2f)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.1f)
                  .SetLoops(2)
                  .OnComplete([&] { innerEnd = Time::time(); }))
      .Append(nested)
      .OnComplete([&] { outerEnd = Time::time(); });
  EXPECT_FLOAT_EQ(outer.Duration(), 0.8f);
  Run(0.2f);
  EXPECT_NEAR(a, 0.5f, kEps);
  Run(0.2f);  // 0.4 s: second loop, halfway
  EXPECT_NEAR(a, 0.5f, kEps);
  Run(0.25f);  // 0.65 s: nested step halfway
  EXPECT_NEAR(b, 1.5f, kEps);
  Run(0.15f);
  EXPECT_NEAR(innerEnd, 0.5, 1e-5);
  EXPECT_NEAR(nestedEnd, 0.8, 1e-5);
  EXPECT_NEAR(outerEnd, 0.8, 1e-5);
  EXPECT_EQ(b, 3.f);
  EXPECT_FALSE(nested.IsActive());
}

TEST_F(TweenTest, YoyoSequencePlaysBackwards) {
  float v = 0.f;
  int done = 0;
  Sequence s = DOSequence();
  s.Append(To([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f).SetEase(Ease::Linear))
      .Append(To([&] { return v; }, [&](float x) { v = x; }, 3.f, 0.5f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo)
      .OnComplete([&] { ++done; });
  Run(0.75f);
  EXPECT_NEAR(v, 2.f, kEps);
  Run(0.5f);  // 1.25 s: back to 0.75 s of the timeline
  EXPECT_NEAR(v, 2.f, kEps);
  Run(0.5f);  // 1.75 s: 0.25 s
  EXPECT_NEAR(v, 0.5f, kEps);
  Run(0.25f);
  EXPECT_EQ(v, 0.f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillingASequenceKillsItsTweensWithoutCompleting) {
  GameObject* go = Make();
  int done = 0;
  Tween inner = DOScale(go->transform(), Vec3(2.f), 1.f).OnComplete([&] { ++done; });
  Sequence s = DOSequence();
  s.Append(inner).OnComplete([&] { ++done; });
  Run(0.5f);
  Vec3 mid = go->transform().localScale();
  Kill(s);
  EXPECT_FALSE(inner.IsActive());
  Run(1.f);
  EXPECT_EQ(go->transform().localScale(), mid);
  EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, SequenceKilledFromItsOwnCallback) {
  float v = 0.f;
  int later = 0, seqDone = 0;
  Sequence s = DOSequence();
  s.Append(To([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.2f).OnComplete([&] { Kill(s); }))
      .Join(To([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.2f).OnComplete([&] { ++later; }))
      .AppendCallback([&] { ++later; })
      .Append(To([&] { return v; }, [&](float x) { v = x; }, 5.f, 0.2f))
      .OnComplete([&] { ++seqDone; });
  Run(1.f);
  EXPECT_EQ(v, 1.f);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(seqDone, 0);
  EXPECT_EQ(manager().activeCount(), 0u);
}

TEST_F(TweenTest, VirtualDelayTimesItsAction) {
  double at = -1;
  Tween d = DOVirtualDelay(0.3f, [&] { at = Time::time(); });
  Run(0.5f);
  EXPECT_NEAR(at, 0.3, 1e-5);
  EXPECT_FALSE(d.IsActive());
}

TEST_F(TweenTest, KillTargetReachesIntoSequencesAndTheSequenceGoesOn) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  Sequence s = DOSequence();
  bool seqDone = false;
  s.Append(DOScale(a->transform(), Vec3(2.f), 1.f))
      .Join(DOScale(b->transform(), Vec3(2.f), 1.f))
      .OnComplete([&] { seqDone = true; });
  Run(0.5f);
  Vec3 aMid = a->transform().localScale();
  EXPECT_EQ(KillTarget(a->transform()), 1);
  Run(0.5f);
  EXPECT_EQ(a->transform().localScale(), aMid);
  EXPECT_EQ(b->transform().localScale(), Vec3(2.f));
  EXPECT_TRUE(seqDone);
}

TEST_F(TweenTest, SequencedTargetDestroyedIsSkippedQuietly) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int aDone = 0;
  bool seqDone = false;
  Sequence s = DOSequence();
  s.Append(DOScale(a->transform(), Vec3(2.f), 1.f).OnComplete([&] { ++aDone; }))
      .Join(DOScale(b->transform(), Vec3(2.f), 1.f))
      .OnComplete([&] { seqDone = true; });
  Run(0.5f);
  scene().Destroy(a);
  Run(1.f);
  EXPECT_EQ(aDone, 0);
  EXPECT_TRUE(seqDone);
  EXPECT_EQ(b->transform().localScale(), Vec3(2.f));
}

TEST_F(TweenTest, SequenceRefusesTweensThatCannotJoinIt) {
  LogCapture log;
  float v = 0.f;
  Tween running = To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f);
  engine.Step();
  Sequence s = DOSequence();
  s.Append(running);
  EXPECT_TRUE(log.Contains("has not started", LogLevel::Warning));
  EXPECT_FLOAT_EQ(s.Duration(), 0.f);
  EXPECT_TRUE(running.IsActive());  // still plays on its own

  Tween fresh = To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f);
  Sequence other = DOSequence();
  s.Append(fresh);
  other.Append(fresh);  // already sequenced
  EXPECT_EQ(log.Count("has not started"), 2);
  EXPECT_FLOAT_EQ(other.Duration(), 0.f);
}

// Building a sequence after it started, or into itself, and making a started tween relative are
// mistakes of the calling code: ENG_ASSERT, and in release the call changes nothing.
TEST_F(TweenTest, LateOrSelfReferentialBuildingIsACallerMistake) {
  float v = 0.f;
  Sequence s = DOSequence();
  s.AppendInterval(1.f);
  EXPECT_ENG_ASSERT(s.Append(s), "a sequence cannot hold itself");
  EXPECT_FLOAT_EQ(s.Duration(), 1.f);
  Tween t = To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f);
  engine.Step();
  EXPECT_ENG_ASSERT(t.SetRelative(), "SetRelative on a tween that has started");
  EXPECT_ENG_ASSERT(s.AppendInterval(1.f), "AppendInterval: the sequence has already started");
  EXPECT_ENG_ASSERT(s.InsertCallback(0.5f, [] {}),
                    "InsertCallback: the sequence has already started");
  Tween late = To([&] { return v; }, [&](float x) { v = x; }, 2.f, 1.f);
  EXPECT_ENG_ASSERT(s.Append(late), "Append: the sequence has already started");
  EXPECT_ENG_ASSERT(s.Join(late), "Join: the sequence has already started");
  EXPECT_ENG_ASSERT(s.Insert(0.f, late), "Insert: the sequence has already started");
  EXPECT_FLOAT_EQ(s.Duration(), 1.f);
  EXPECT_TRUE(late.IsActive());  // refused by the sequence, it plays on its own
}

TEST_F(TweenTest, EmptyHandlesAreHarmless) {
  Tween none;
  Sequence noSeq;
  EXPECT_FALSE(none.IsActive());
  none.SetEase(Ease::InBack).SetLoops(3).OnComplete([] {});
  Kill(none);
  noSeq.Append(none).AppendInterval(1.f);
  EXPECT_FLOAT_EQ(noSeq.Duration(), 0.f);
  EXPECT_EQ(KillTarget(static_cast<const Object*>(nullptr)), 0);
}

}  // namespace
}  // namespace eng
