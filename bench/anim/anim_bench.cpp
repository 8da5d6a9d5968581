// Advancing animators: a looping clip with position, rotation and scale keys on the object and a
// child, and one event per pass, per animator.
#include <benchmark/benchmark.h>

#include "platform/anim/animation_event_receiver.h"
#include "platform/anim/animator.h"
#include "platform/anim/bend_deformer.h"
#include "platform/anim/modifier_stack.h"
#include "platform/anim/warp_binding.h"
#include "platform/core/engine.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/primitives.h"

namespace eng {
namespace {

// Builds small scenes and times repeated updates over them, with the set-up kept out of the
// measured loop. In the first benchmark all animators share one controller and one clip, and each
// animated object carries a Counter so that the clip's event has a listener; whole engine frames
// drive them. In the second, the binding points the wax at the object holding the bend, and the
// modifier stack is applied directly, with no engine frame in between.
struct Counter : Component, AnimationEventReceiver {
  int heard = 0;
  void OnAnimationEvent(std::string_view) override { ++heard; }
};

void BM_AnimatorsAdvance(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine engine;
  Scene& s = engine.SetScene(std::make_unique<Scene>("bench"));
  auto clip = std::make_shared<AnimationClip>("Idle");
  clip->loop = true;
  clip->SetLocalPosition("", {{0.f, Vec3(0)}, {0.5f, Vec3(0, 1, 0)}, {1.f, Vec3(0)}});
  clip->SetLocalEuler("Child", {{0.f, Vec3(0)}, {1.f, Vec3(0, 0, 360)}});
  clip->SetLocalScale("Child", {{0.f, Vec3(1)}, {1.f, Vec3(2)}});
  clip->AddEvent(0.5f, "Half");
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("Idle", clip);
  for (int i = 0; i < count; ++i) {
    GameObject* go = s.CreateObject("animated");
    // The name has to equal the "Child" path of the clip's rotation and scale tracks, or those
    // tracks have no object to move.
    s.CreateObject("Child", &go->transform());
    go->AddComponent<Counter>();
    go->AddComponent<Animator>(controller);
  }
  // The keys end at 1 s, so one pass spans 60 iterations and its event falls in about one of them.
  for (auto _ : state) engine.Frame(1.f / 60.f);
}
BENCHMARK(BM_AnimatorsAdvance)->Arg(10)->Arg(200);

// The bent wax strip of the final stage: a 40 × 10 grid deformed every frame.
void BM_BendThroughModifierStack(benchmark::State& state) {
  Engine engine;
  Scene& s = engine.SetScene(std::make_unique<Scene>("bench"));
  GameObject* warp = s.CreateObject("bendWarp");
  warp->AddComponent<BendDeformer>()->angle = 120.f;
  GameObject* wax = s.CreateObject("wax");
  wax->AddComponent<MeshFilter>(Primitives::Plane(Vec2(1, 4), 10, 40));
  wax->AddComponent<WarpBinding>()->SetSource(warp);
  auto* stack = wax->AddComponent<ModifierStack>();
  for (auto _ : state) {
    stack->Apply();
    benchmark::DoNotOptimize(stack->deformedMesh()->vertices().data());
  }
}
BENCHMARK(BM_BendThroughModifierStack);

}  // namespace
}  // namespace eng
