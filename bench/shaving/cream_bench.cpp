// The cream field's per-frame upkeep (cleaning, hairs on the surface, the ball pass with its two
// surface rays per ball and hair, the upload) for each leg template and for a full 256-ball field,
// and one whole frame of a pressed razor over three legs with real physics.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/scenes/cream_ball_template.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/razor_template.h"
#include "game/shaving/cream_generator.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"

namespace game {
namespace {

struct Course {
  eng::Engine engine;
  Razor* razor = nullptr;
  std::vector<CreamManager*> fields;

  explicit Course(const std::vector<eng::Template>& legs) {
    eng::Physics::ResetLayerCollisionMatrix();
    ConfigureShavingPhysicsLayers();
    ConfigureCreamPhysicsLayers();
    eng::Random::Global().Seed(5);
    eng::Scene& s = engine.SetScene(std::make_unique<eng::Scene>("bench"));
    razor = CreateRazor(s, eng::Vec3(0.f, 0.f, -3.f));
    float z = 0.f;
    for (const eng::Template& t : legs) {
      eng::GameObject* root = s.Instantiate(t, eng::Vec3(0.f, 0.f, z), eng::Identity());
      WirePiece(*root, {nullptr, razor, nullptr});  // the fields follow the razor
      fields.push_back(root->GetComponent<Leg>()->GetCreamManager());
      z += 11.f;
    }
    engine.Step();
  }
};

void BM_FieldUpkeep(benchmark::State& state) {
  Course c({LegTemplates()[static_cast<size_t>(state.range(0))]});
  CreamManager* m = c.fields[0];
  for (auto _ : state) m->Update();
  state.counters["balls"] = static_cast<double>(m->balls.size());
  state.counters["hairs"] = m->hairCount;
}
BENCHMARK(BM_FieldUpkeep)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

eng::GameObject* FullField(eng::Scene& s) {
  eng::Scene::BuildScope build(s);
  eng::GameObject* root = LegLongTemplate(s);
  auto* gen = root->GetComponentInChildren<CreamGenerator>(true);
  gen->xSize = 8;
  gen->zSize = 32;  // 256 balls
  gen->diameter = 0.12f;
  return root;
}

void BM_FullFieldUpkeep(benchmark::State& state) {
  Course c({FullField});
  CreamManager* m = c.fields[0];
  for (auto _ : state) m->Update();
  state.counters["balls"] = static_cast<double>(m->balls.size());
}
BENCHMARK(BM_FullFieldUpkeep)->Unit(benchmark::kMicrosecond);

// One 60 Hz frame while the razor is pressed: every ball of the three legs is free.
void BM_PressedFrameThreeLegs(benchmark::State& state) {
  Course c(LegTemplates());
  c.razor->RazorDown.Raise();
  for (auto _ : state) c.engine.Frame(1.f / 60.f);
}
BENCHMARK(BM_PressedFrameThreeLegs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace game
