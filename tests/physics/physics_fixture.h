// Shared fixture of the physics tests: an engine with a fresh scene, object builders and a
// component that records the contact callbacks it hears.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace eng::test {

// Logs "enter:<other>", "exit:<other>", "tenter:<other>", "texit:<other>".
struct Recorder : Component, ContactReceiver {
  // Entries stand in the order the callbacks arrive, with collision and trigger events mixed, so a
  // test can check sequence as well as number.
  std::vector<std::string> log;
  // Filled on collision enter alone, so an index here need not match an index in log.
  std::vector<Collision> collisions;
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("enter:" + c.collider->gameObject().name());
    collisions.push_back(c);
  }
  void OnCollisionExit(const Collision& c) override {
    log.push_back("exit:" + c.collider->gameObject().name());
  }
  void OnTriggerEnter(Collider& o) override { log.push_back("tenter:" + o.gameObject().name()); }
  void OnTriggerExit(Collider& o) override { log.push_back("texit:" + o.gameObject().name()); }
  // Matches the whole entry, so Count("enter:a") does not count "enter:ab".
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& l : log) n += l == s;
    return n;
  }
};

// A flat square grid of triangles at height y, `cells` per side, `size` wide, centred on origin.
inline std::shared_ptr<CollisionMesh> GridMesh(int cells, float size, float y = 0.f) {
  std::vector<Vec3> v;
  std::vector<uint32_t> t;
  // cells must be at least 1, since it is the divisor. GridMesh(8, 4.f) gives a step of 0.5, 81
  // vertices and 128 triangles.
  float step = size / static_cast<float>(cells);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      v.emplace_back(-size * 0.5f + step * static_cast<float>(x), y,
                     -size * 0.5f + step * static_cast<float>(z));
  // Vertices were pushed row by row along x, each row cells + 1 long: with cells = 2, id(1, 2) is
  // 2 * 3 + 1 = 7.
  auto id = [cells](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  // Both triangles of a cell are wound so that the cross product of the edges leaving their first
  // vertex points to +Y.
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x)
      t.insert(t.end(), {id(x, z), id(x, z + 1), id(x + 1, z), id(x + 1, z), id(x, z + 1),
                         id(x + 1, z + 1)});
  return std::make_shared<CollisionMesh>(std::move(v), std::move(t));
}

// The 8 corners and 12 triangles of a cube of half-size h.
inline std::shared_ptr<CollisionMesh> CubeMesh(float h) {
  std::vector<Vec3> v;
  // The bits of i choose the signs, bit 0 for x, 1 for y, 2 for z, so corner 5 is (h, -h, h). The
  // index table depends on this numbering.
  for (int i = 0; i < 8; ++i) v.emplace_back((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
  // Two triangles per face, in the order -Z, +Z, -Y, +Y, -X, +X, wound so that their normals point
  // outward.
  std::vector<uint32_t> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return std::make_shared<CollisionMesh>(std::move(v), std::move(t));
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetLayerCollisionMatrix();
    Physics::SetQueriesHitTriggers(true);
    Physics::SetGravity(Vec3(0.f, -9.81f, 0.f));
    // The engine takes ownership; the member pointer only borrows the scene.
    scene = &engine.SetScene(std::make_unique<Scene>("physics"));
  }
  // GoogleTest runs this even after a failed ASSERT, so a setting changed by one test does not
  // leak into the next.
  void TearDown() override {
    Physics::ResetLayerCollisionMatrix();
    Physics::SetQueriesHitTriggers(true);
    Physics::SetGravity(Vec3(0.f, -9.81f, 0.f));
  }

  GameObject* Object(const std::string& name, Vec3 pos, int layer = 0) {
    GameObject* go = scene->CreateObject(name);
    go->transform().SetPosition(pos);
    go->SetLayer(layer);
    return go;
  }
  // Without a Rigidbody the box is static. The size is in full edge lengths: 1 reaches 0.5 either
  // side of pos.
  BoxCollider* StaticBox(const std::string& name, Vec3 pos, Vec3 size, int layer = 0,
                         bool trigger = false) {
    GameObject* go = Object(name, pos, layer);
    auto* b = go->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
  }
  // Returns the body, not the sphere; the body exists and has its kind before the collider is
  // added.
  Rigidbody* Ball(const std::string& name, Vec3 pos, float radius, bool kinematic = false,
                  int layer = 0) {
    GameObject* go = Object(name, pos, layer);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(kinematic);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    return rb;
  }
  PhysicsWorld& world() { return scene->System<PhysicsWorld>(); }

  Engine engine;
  Scene* scene = nullptr;
};

}  // namespace eng::test
