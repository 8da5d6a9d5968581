// The push step of one body covering about a tenth of a 128 x 128 surface: per fixed step, and
// per covered sample (bounds transform, nearest-point query, relative velocity, three writes);
// and the mesh refresh of an awake surface per drawn frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"
#include "water/rivulo_descriptor.h"
#include "water/rivulo_interactor.h"
#include "water/rivulo_surface.h"
#include "water/wave_solver.h"

namespace {

void BM_CouplingStep(benchmark::State& state) {
  eng::Engine engine;
  eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("bench"));
  eng::GameObject* w = scene.CreateObject("Water");
  w->AddComponent<eng::MeshFilter>();
  w->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
  auto* surface = w->AddComponent<water::RivuloSurface>();
  auto d = std::make_shared<water::RivuloDescriptor>();
  d->OnEnable();
  d->SetResolution(128, 128);
  surface->Descriptor = d;
  surface->SetWidth(127);
  surface->SetDepth(127);
  engine.Step(1);
  surface->substeps = 0;  // the push step alone

  // 40.5 x 40.5 units over a spacing of 1: 40 x 40 = 1600 samples, about 128 * 128 / 10.
  eng::GameObject* b = scene.CreateObject("Body");
  b->transform().SetPosition(eng::Vec3(63.5f, 0, 63.5f));
  b->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3(40.5f, 1, 40.5f));
  auto* rb = b->AddComponent<eng::Rigidbody>();
  rb->SetUseGravity(false);
  auto* body = b->AddComponent<water::RivuloInteractor>();
  rb->SetVelocity(eng::Vec3(1.f, -0.5f, 0.5f));
  surface->OnTriggerEnter(*b->GetComponent<eng::Collider>());
  const double covered = 1600.0;
  for (auto _ : state) {
    surface->FixedUpdate();
    benchmark::DoNotOptimize(surface->Heights().data());
  }
  (void)body;
  state.counters["ns_per_covered_sample"] = benchmark::Counter(
      covered, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["covered_samples"] = covered;
}
BENCHMARK(BM_CouplingStep);

// The mesh refresh of an awake n x n surface, once per drawn frame: normals and bounds from the
// heights, and the copies into the mesh.
struct AwakeSurface {
  eng::Engine engine;
  water::RivuloSurface* surface = nullptr;
  explicit AwakeSurface(int n) {
    eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("bench"));
    eng::GameObject* w = scene.CreateObject("Water");
    w->AddComponent<eng::MeshFilter>();
    w->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
    surface = w->AddComponent<water::RivuloSurface>();
    auto d = std::make_shared<water::RivuloDescriptor>();
    d->OnEnable();
    d->SetResolution(n, n);
    surface->Descriptor = d;
    surface->SetWidth(static_cast<float>(n - 1));
    surface->SetDepth(static_cast<float>(n - 1));
    engine.Step(1);
    for (int x = 0; x < n; ++x)
      for (int z = 0; z < n; ++z)
        surface->SetHeight_FullCheck(x, z, 0.05f * std::sin(0.3f * x) * std::cos(0.2f * z), false);
  }
};

void MeshPerSample(benchmark::State& state, int n) {
  state.counters["ns_per_sample"] =
      benchmark::Counter(static_cast<double>(n) * n, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_MeshRefresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AwakeSurface s(n);
  for (auto _ : state) {
    s.surface->Update();
    benchmark::DoNotOptimize(s.surface->mesh()->normals().data());
  }
  MeshPerSample(state, n);
}
BENCHMARK(BM_MeshRefresh)->Arg(64)->Arg(128)->Arg(256);

// The same with the plain build (the one on ARM phones and in browsers).
void BM_MeshRefreshPlain(benchmark::State& state) {
  water::UseWaveKernel(water::WaveKernel::Plain);
  BM_MeshRefresh(state);
  water::UseWaveKernel(water::BestWaveKernel());
}
BENCHMARK(BM_MeshRefreshPlain)->Arg(64)->Arg(128)->Arg(256);

// The same refresh through the mesh's generic per-triangle normals, for comparison.
void BM_MeshRefreshGenericNormals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AwakeSurface s(n);
  for (auto _ : state) {
    s.surface->mesh()->SetVertices(s.surface->Vertices());
    s.surface->mesh()->RecalculateNormals();
    benchmark::DoNotOptimize(s.surface->mesh()->normals().data());
  }
  MeshPerSample(state, n);
}
BENCHMARK(BM_MeshRefreshGenericNormals)->Arg(64)->Arg(128)->Arg(256);

}  // namespace
