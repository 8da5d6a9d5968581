// One fixed step of a cream field (free cream-ball-sized spheres on a non-convex leg surface,
// pushed by a game-driven box) and the cost of surface ray casts over it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace eng {
namespace {

// Times work on a Field: a curved triangle mesh, a grid of balls laid just above it and a
// kinematic box that drives itself forward. The benchmarks step it, cast rays at it, switch its
// balls between kinematic and free, or destroy the balls. Building and settling happen in the
// Field constructor, outside the timed part. Layer numbers tie the pieces together: the mesh is on
// 11, which the rays select by mask, and the balls are on 9 and 10.
constexpr float kBall = 0.1f;      // radius of a cream ball
// Must stay above twice kBall: 0.22 against a diameter of 0.2 leaves 0.02 between neighbours, so
// no two balls start overlapping.
constexpr float kSpacing = 0.22f;  // centre distance in the layout

// Asks for a position one fixed step ahead at 1 unit per second, so the travel per step follows
// the fixed step length.
struct Driver : Component {
  void FixedUpdate() {
    auto* rb = GetComponent<Rigidbody>();
    rb->MovePosition(rb->position() + Vec3(0, 0, 1) * Time::fixedDeltaTime());
  }
};

// Makes a grid of cells x cells quads, two triangles each, centred on x = 0 and running in z from
// -0.1 to 0.9 of the depth. With 48 cells that is 49 x 49 = 2401 vertices and 4608 triangles.
std::shared_ptr<CollisionMesh> LegSurface(int cells, float width, float depth) {
  std::vector<Vec3> v;
  std::vector<uint32_t> t;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float fx = static_cast<float>(x) / static_cast<float>(cells);
      float fz = static_cast<float>(z) / static_cast<float>(cells);
      // A gentle bulge across, like the top of a leg.
      float px = (fx - 0.5f) * width;
      v.emplace_back(px, -0.02f * px * px, (fz - 0.1f) * depth);
    }
  // Has to match the order in which the loops above push vertices, x fastest: with 48 cells, id(0,
  // 1) is 49.
  auto id = [cells](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  // Both triangles of a cell are wound so that their right-hand normal points up, towards the
  // balls.
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x)
      t.insert(t.end(), {id(x, z), id(x, z + 1), id(x + 1, z), id(x + 1, z), id(x, z + 1),
                         id(x + 1, z + 1)});
  return std::make_shared<CollisionMesh>(std::move(v), std::move(t));
}

struct Field {
  Engine engine;
  Scene* scene = nullptr;
  int balls = 0;

  explicit Field(int columns, int rows) {
    // The matrix is static rather than part of the engine, so it is reset before each field to
    // start from the same layer rules.
    Physics::ResetLayerCollisionMatrix();
    scene = &engine.SetScene(std::make_unique<Scene>("bench"));
    GameObject* leg = scene->CreateObject("leg");
    leg->SetLayer(11);
    float width = static_cast<float>(columns) * kSpacing + 2.f;
    // For 24 rows the depth is 11.28, so the surface runs from z = -1.128 to 10.152. The balls end
    // at 5.06, which leaves the razor room on both sides.
    float depth = static_cast<float>(rows) * kSpacing + 6.f;
    leg->AddComponent<MeshCollider>()->SetSharedMesh(LegSurface(48, width, depth));

    GameObject* razor = scene->CreateObject("razor");
    razor->transform().SetPosition(Vec3(0, 0.15f, -0.4f));
    auto* rb = razor->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    razor->AddComponent<BoxCollider>()->SetSize(Vec3(1.2f, 0.3f, 0.3f));
    razor->AddComponent<Driver>();

    for (int z = 0; z < rows; ++z)
      for (int x = 0; x < columns; ++x) {
        GameObject* ball = scene->CreateObject("ball");
        // A checkerboard: side neighbours are on different layers, diagonal ones share a layer.
        ball->SetLayer(((x + z) & 1) ? 10 : 9);
        float px = (static_cast<float>(x) - 0.5f * static_cast<float>(columns - 1)) * kSpacing;
        // Repeats the bulge formula of LegSurface, then adds the radius and a 0.005 gap. Change
        // both together, or balls start inside the surface or high above it.
        ball->transform().SetPosition(
            Vec3(px, -0.02f * px * px + kBall + 0.005f, static_cast<float>(z) * kSpacing));
        auto* b = ball->AddComponent<Rigidbody>();
        b->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
        ball->AddComponent<SphereCollider>()->SetRadius(kBall);
        ++balls;
      }
    // The razor's Driver runs in these steps too, so it has already moved on from z = -0.4 when
    // timing starts.
    engine.Step(25);  // settle onto the surface, warm contacts
  }
};

void BM_CreamFieldStep(benchmark::State& state) {
  int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  Field f(columns, rows);
  for (auto _ : state) f.engine.Step();
  state.counters["spheres"] = f.balls;
  // A rate is divided by elapsed seconds, and the 1000 turns that into milliseconds: 768 balls
  // over 200 steps in 0.2 s gives 768 per ms.
  state.counters["spheres_per_ms"] = benchmark::Counter(
      static_cast<double>(f.balls) * static_cast<double>(state.iterations()) / 1000.0,
      benchmark::Counter::kIsRate);
}
// The razor keeps advancing, so later steps are a different load from early ones; a fixed count
// makes each repetition cover the same stretch on a new Field.
BENCHMARK(BM_CreamFieldStep)
    ->Args({16, 16})
    ->Args({32, 24})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_SurfaceRays1000(benchmark::State& state) {
  Field f(32, 24);
  std::vector<Vec3> from;
  // 25 rows of 40 rays, x from -3 to 3 and z from 0 to 5.28, starting 2 above the crest.
  for (int i = 0; i < 1000; ++i) {
    float x = (static_cast<float>(i % 40) / 39.f - 0.5f) * 6.f;
    float z = static_cast<float>(i / 40) * 0.22f;
    from.emplace_back(x, 2.f, z);
  }
  int hits = 0;
  for (auto _ : state) {
    for (const Vec3& p : from) {
      RaycastHit hit;
      hits += Physics::Raycast(p, Vec3(0, -1, 0), 10.f, 1u << 11, hit);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["rays_per_ms"] = benchmark::Counter(
      1000.0 * static_cast<double>(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SurfaceRays1000)->Unit(benchmark::kMicrosecond);

// The razor going down and up: every ball of the field freed, a step, every ball frozen, a step.
void BM_PressAndRelease768(benchmark::State& state) {
  Field f(32, 24);
  std::vector<Rigidbody*> balls = f.scene->FindObjectsOfType<Rigidbody>();
  // The razor also has a Rigidbody and must stay kinematic, so only the balls are kept.
  std::erase_if(balls, [](Rigidbody* b) { return b->gameObject().name() != "ball"; });
  for (auto _ : state) {
    for (Rigidbody* b : balls) b->SetIsKinematic(false);
    f.engine.Step();
    for (Rigidbody* b : balls) b->SetIsKinematic(true);
    f.engine.Step();
  }
}
BENCHMARK(BM_PressAndRelease768)->Unit(benchmark::kMicrosecond)->Iterations(50);

// A passed leg piece going away with all 768 of its balls at the end of a frame.
void BM_DestroyField768(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Field>(32, 24);
    // Gathered while the timer is paused, so the search by name is not measured.
    std::vector<GameObject*> balls;
    for (auto& o : f->scene->objects())
      if (o->name() == "ball") balls.push_back(o.get());
    state.ResumeTiming();
    for (GameObject* b : balls) f->scene->Destroy(b);
    // Inside the timed part, so that work Destroy leaves for the flush is counted.
    f->scene->FlushDestroyed(0.0);
    state.PauseTiming();
    // Reset while paused; left to the end of the scope, the engine's teardown would be timed.
    f.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DestroyField768)->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
}  // namespace eng
