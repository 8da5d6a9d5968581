// Shared fixture of the water scene tests: an engine with a fresh scene, a surface object
// (descriptor, mesh filter and renderer, box collider) and bodies with an interactor.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "water/rivulo_descriptor.h"
#include "water/rivulo_interactor.h"
#include "water/rivulo_surface.h"

namespace water_test {

class WaterScene : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Physics::ResetLayerCollisionMatrix();
    eng::Physics::SetQueriesHitTriggers(true);
    scene = &engine.SetScene(std::make_unique<eng::Scene>("water"));
  }

  std::shared_ptr<water::RivuloDescriptor> Descriptor(int rx, int rz) {
    auto d = std::make_shared<water::RivuloDescriptor>();
    d->OnEnable();
    d->SetResolution(rx, rz);
    return d;
  }

  // A surface of rx x rz samples over width x depth, initialised by its start-up.
  water::RivuloSurface* Surface(int rx, int rz, float width, float depth,
                                eng::Vec3 position = eng::Vec3(0.f), bool meshFilter = true) {
    eng::GameObject* go = scene->CreateObject("Water");
    go->transform().SetPosition(position);
    if (meshFilter) go->AddComponent<eng::MeshFilter>();
    go->AddComponent<eng::MeshRenderer>();
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->SetIsTrigger(true);
    auto* s = go->AddComponent<water::RivuloSurface>();
    s->Descriptor = Descriptor(rx, rz);
    s->SetWidth(width);
    s->SetDepth(depth);
    engine.Step(1);  // runs Start
    return s;
  }

  // A body without a rigid body: a box of `size` at `position`, measured from its transform.
  water::RivuloInteractor* Body(eng::Vec3 position, eng::Vec3 size, const char* name = "Body") {
    eng::GameObject* go = scene->CreateObject(name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->SetSize(size);
    return go->AddComponent<water::RivuloInteractor>();
  }

  eng::Collider& ColliderOf(water::RivuloInteractor* b) {
    return *b->gameObject().GetComponent<eng::Collider>();
  }

  eng::Engine engine;
  eng::Scene* scene = nullptr;
};

}  // namespace water_test
