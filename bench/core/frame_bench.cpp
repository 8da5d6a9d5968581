// One steady-state frame of the engine: 10 000 components with empty per-frame hooks, and 10 000
// running tweens advanced by one frame. Each reports the time per frame and the heap allocations
// per frame ("allocs_per_frame"), which must be 0.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_manager.h"
#include "tests/support/alloc_counter.h"

namespace {

constexpr int kCount = 10000;

struct EmptyHooks : eng::Component {
  void Update() {}
  void FixedUpdate() {}
  void LateUpdate() {}
};

// Runs frames of exactly the fixed step (one fixed step each) and reports allocations.
void RunFrames(benchmark::State& state, eng::Engine& engine) {
  engine.Step(3);  // Start hooks, first tween updates, lists settled
  uint64_t before = eng::test_support::AllocationCount();
  for (auto _ : state) engine.Step();
  uint64_t allocations = eng::test_support::AllocationCount() - before;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_FrameOf10000EmptyComponents(benchmark::State& state) {
  eng::Engine engine;
  eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("bench"));
  for (int i = 0; i < kCount; ++i) scene.CreateObject("o")->AddComponent<EmptyHooks>();
  RunFrames(state, engine);
}
BENCHMARK(BM_FrameOf10000EmptyComponents)->Unit(benchmark::kMicrosecond);

void BM_FrameOf10000TransformTweens(benchmark::State& state) {
  eng::Engine engine;
  eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("bench"));
  for (int i = 0; i < kCount; ++i) {
    eng::Transform& t = scene.CreateObject("o")->transform();
    // Endless yoyo loops keep every tween running however long the benchmark lasts.
    eng::DOScale(t, eng::Vec3(2.f), 0.5f + 0.0001f * static_cast<float>(i))
        .SetLoops(-1, eng::LoopType::Yoyo)
        .SetEase(eng::Ease::OutBack);
  }
  RunFrames(state, engine);
  state.counters["tweens"] = static_cast<double>(engine.System<eng::TweenManager>().activeCount());
}
BENCHMARK(BM_FrameOf10000TransformTweens)->Unit(benchmark::kMicrosecond);

void BM_FrameOf10000GetterSetterTweens(benchmark::State& state) {
  eng::Engine engine;
  engine.SetScene(std::make_unique<eng::Scene>("bench"));
  auto values = std::make_unique<float[]>(kCount);
  for (int i = 0; i < kCount; ++i) {
    float* v = &values[i];
    eng::To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 1.f).SetLoops(-1);
  }
  RunFrames(state, engine);
  benchmark::DoNotOptimize(values[kCount / 2]);
}
BENCHMARK(BM_FrameOf10000GetterSetterTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
