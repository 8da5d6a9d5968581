// One 540 x 960 frame with three cream fields of 256 balls each, drawn three ways: the tiled
// march (per-tile ball lists), a naive march testing every ball at every step, and the same
// 768 balls as plain lit sphere meshes. Needs X: a private Xvfb is started when there is none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "game/presentation/cream_pass.h"
#include "game/presentation/cream_shaders.h"
#include "game/presentation/cream_tiles.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"
#include "tests/render/xvfb.h"

namespace game {
namespace {

using namespace eng;

// Draws the same 768 balls either as cream or as sphere meshes and times the frames. A single
// World, built on first use, holds both forms side by side in one scene. Run has it show one form
// and pick a march, then times the draws alone. The binning benchmark draws nothing: it takes the
// camera and the first field's ball arrays from that World and rebuilds the tile lists on the CPU.
constexpr int kFields = 3;
constexpr int kBalls = 256;

// The raw pointers refer to objects of the engine's scene, so they are good only while the engine
// lives. Callers must check ok first, since a failed set-up leaves the pointers null or the lists
// empty.
struct World {
  std::unique_ptr<Window> window;  // declared first: outlives the engine
  std::unique_ptr<Engine> engine;
  std::vector<MeshRenderer*> creams;
  std::vector<GameObject*> spheres;
  CreamPass* pass = nullptr;
  bool ok = false;

  World() {
    std::string why = eng::testing::EnsureDisplay();
    if (!why.empty()) {
      std::fprintf(stderr, "no display: %s\n", why.c_str());
      return;
    }
    window = Window::Open(WindowOptions{540, 960, "cream bench", true, false, false});
    if (!window) return;
    engine = std::make_unique<Engine>();
    window->Attach(*engine);
    pass = UseCreamPass(*engine);
    Scene& s = engine->SetScene(std::make_unique<Scene>("bench"));
    Scene::BuildScope scope(s);
    GameObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 50.f;
    cam->transform().SetPosition(Vec3(0, 3.4f, -3.6f));
    // From (0, 3.4, -3.6) this direction passes through (0, 0.2, 1.6), inside the first field,
    // with the other two behind it.
    cam->transform().SetRotation(LookRotation(Vec3(0, -3.2f, 5.2f)));

    auto sphere = Primitives::Sphere(0.5f, 24, 16);
    auto white = Material::Create(ShaderKind::Lit, "white");
    auto creamMat = Material::Create(CreamKind(), "cream");
    creamMat->SetFloat("_Smoothness", 0.08f);
    // A fixed seed gives every run the same balls, so timings can be compared.
    Random rnd(11);
    const int kNum = Shader::PropertyToID("_NumParticles");
    const int kPos = Shader::PropertyToID("_ParticlesPos");
    const int kSize = Shader::PropertyToID("_ParticlesSize");
    // A field covers z from about -0.4 to 3.63 around its origin, so steps of 4.5 keep the three
    // apart.
    for (int f = 0; f < kFields; ++f) {
      // A leg's field: 8 balls across, 32 along, heaped on a round top.
      Vec3 origin(0, 0, 4.5f * static_cast<float>(f));
      std::vector<Vec4> pos(kBalls);
      std::vector<float> size(kBalls);
      for (int i = 0; i < kBalls; ++i) {
        // Ball 37 is row 4, column 5, which puts it at x = 0.163 and z = 0.12 before the random
        // shift.
        int row = i / 8, col = i % 8;
        float x = -0.38f + 0.76f * static_cast<float>(col) / 7.f + rnd.Range(-0.03f, 0.03f);
        float z = -0.4f + 0.13f * static_cast<float>(row) + rnd.Range(-0.03f, 0.03f);
        // Height of a circle of radius 0.5 at x: 0.5 in the middle and about 0.325 at x = 0.38.
        // The clamp keeps the root defined should a wider layout take x past 0.5.
        float y = std::sqrt(std::max(0.f, 0.25f - x * x)) + rnd.Range(0.f, 0.04f);
        // Relative to the field, because the cream object itself is placed at origin; the sphere
        // meshes get origin added instead, so both forms cover the same ground.
        pos[i] = Vec4(x, y, z, 0);
        size[i] = rnd.Range(0.17f, 0.26f);
        GameObject* b = s.CreateObject("ball");
        b->transform().SetPosition(origin + Vec3(x, y, z));
        b->transform().SetLocalScale(Vec3(size[i]));
        b->AddComponent<MeshFilter>(sphere);
        b->AddComponent<MeshRenderer>(white);
        spheres.push_back(b);
      }
      GameObject* c = s.CreateObject("cream");
      c->transform().SetPosition(origin);
      c->AddComponent<MeshFilter>(Primitives::Box());
      auto* r = c->AddComponent<MeshRenderer>(creamMat);
      // The three fields share one material, so each field's own arrays and count go in its
      // renderer's block.
      MaterialPropertyBlock block;
      block.SetVectorArray(kPos, pos);
      block.SetFloatArray(kSize, size);
      block.SetInt(kNum, kBalls);
      r->SetPropertyBlock(block);
      creams.push_back(r);
    }
    // Set last, so every early return above leaves it false.
    ok = true;
  }

  void Show(bool creamOn, bool spheresOn, CreamPass::March mode) {
    for (auto* r : creams) r->gameObject().SetActive(creamOn);
    for (auto* b : spheres) b->SetActive(spheresOn);
    pass->SetMarch(mode);
    engine->System<RenderSystem>().DrawNow(true);  // warm the caches
  }
};

// Built once and then shared, so a benchmark inherits what the previous one left visible; Run
// calls Show before timing for that reason.
World& GetWorld() {
  static World w;
  return w;
}

void Run(benchmark::State& state, bool cream, bool spheres, CreamPass::March mode) {
  World& w = GetWorld();
  if (!w.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  w.Show(cream, spheres, mode);
  for (auto _ : state) w.engine->System<RenderSystem>().DrawNow(true);
}

void BM_CreamTiled(benchmark::State& s) { Run(s, true, false, CreamPass::March::Tiled); }
void BM_CreamNaive(benchmark::State& s) { Run(s, true, false, CreamPass::March::Naive); }
void BM_SphereMeshes768(benchmark::State& s) { Run(s, false, true, CreamPass::March::Tiled); }

// The CPU half of the tiled march alone: binning one 256-ball field into 16-pixel tiles.
void BM_CreamTileBinning(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ok) {
    state.SkipWithError("no GL window");
    return;
  }
  Camera* cam = Camera::main();
  // The view matrix applies first, then the projection. The camera does not move, so one product
  // serves every iteration.
  Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  const MaterialPropertyBlock* b = w.creams[0]->propertyBlock();
  auto pos = b->GetVectorArray(Shader::PropertyToID("_ParticlesPos"));
  auto size = b->GetFloatArray(Shader::PropertyToID("_ParticlesSize"));
  CreamTiles tiles;
  for (auto _ : state) {
    // Vec3(0) is the origin of field 0, whose arrays these are, and 540 x 960 repeats the window
    // size; keep them in step with World.
    tiles.Build(Vec3(0), pos, size, kBalls, 0.08f, vp, 540, 960);
    benchmark::DoNotOptimize(tiles.list.data());
  }
  // Every iteration bins the same input, so the last result stands for all of them.
  state.counters["entries"] = static_cast<double>(tiles.list.size());
  state.counters["maxPerTile"] = tiles.maxPerTile;
}

// Wall time is used for the drawn benchmarks because the calling thread's CPU time can miss work
// done by the GL; the binning below is plain CPU work and keeps the default.
BENCHMARK(BM_CreamTiled)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CreamNaive)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SphereMeshes768)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CreamTileBinning)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace game
