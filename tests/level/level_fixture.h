// Shared fixture of the level-flow tests: an engine with a hand-built scene holding the progress
// store (in a temporary data directory), a razor stand-in, a main camera and a level generator
// with light piece templates (a Leg, or a bucket trigger, and nothing else), wired as the level
// scene wires them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/final/leg_final.h"
#include "game/level/bucket_trigger.h"
#include "game/level/level_generator.h"
#include "game/level/save_data.h"
#include "game/presentation/cream_shaders.h"
#include "game/scenes/final_stage.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/razor_template.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/analytics.h"
#include "platform/io/input_system.h"
#include "platform/io/storage.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "tests/io/temp_dir.h"

namespace level_test {

inline eng::GameObject* FakeLeg(eng::Scene& s) {
  eng::GameObject* go = s.CreateObject("Leg");
  go->AddComponent<game::Leg>();
  return go;
}

inline eng::GameObject* FakeBucket(eng::Scene& s) {
  eng::GameObject* go = s.CreateObject("Bucket");
  go->AddComponent<game::BucketTrigger>();
  return go;
}

class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Storage::SetDataDir(dir.path());
    eng::Random::Global().Seed(5);
    engine.reset();  // a test that starts over ends the previous engine first
    engine = std::make_unique<eng::Engine>();
    engine->System<eng::InputSystem>().Scripted();
    engine->SetScene(std::make_unique<eng::Scene>("level-test"));
    eng::Scene::BuildScope build(scene());
    scene().CreateObject("SaveData")->AddComponent<game::SaveData>();
    razor = game::CreateRazor(scene(), eng::Vec3(0.f, 0.f, -2.5f));  // switched off
    razorGo = &razor->gameObject();
    camGo = scene().CreateObject("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<eng::Camera>();
    finalPiece = scene().CreateObject("FinalPiece");
    eng::GameObject* finalLeg = scene().CreateObject("Leg", &finalPiece->transform());
    finalAnimator = finalLeg->AddComponent<eng::Animator>();
    finalMesh = finalLeg->AddComponent<eng::SkinnedMeshRenderer>();
    shorts = eng::Material::Create(eng::ShaderKind::Lit, "Shorts");
    finalMesh->SetMaterials({nullptr, shorts, nullptr});
    legFinal = finalLeg->AddComponent<game::LegFinal>();
    legFinal->legMesh = finalMesh;
    genGo = scene().CreateObject("LevelGenerator");
    genGo->transform().SetPosition(eng::Vec3(0.5f, 0.25f, 1.f));
    gen = genGo->AddComponent<game::LevelGenerator>();
    gen->legPrefabs = {game::LevelGenerator::LegChoice{FakeLeg}};
    gen->waterBucket = FakeBucket;
    for (int i = 0; i < 3; ++i) {
      gen->rayMarchMaterials.push_back(eng::Material::Create(game::CreamKind(), "Cream"));
      gen->nailsMaterials.push_back(eng::Material::Create(eng::ShaderKind::Lit, "Nails"));
      gen->legMaterials.push_back(eng::Material::Create(eng::ShaderKind::Lit, "Skin"));
    }
    gen->finalPiece = finalPiece;
    gen->maxCount = 2;
    game::WireGenerator(*gen, razor, nullptr);
    game::FinalStage stage;
    stage.piece = finalPiece;
    stage.legFinal = legFinal;
    game::WireFinalStage(stage, gen, nullptr);
  }
  void TearDown() override {
    engine.reset();
    eng::Storage::SetDataDir("");
  }

  eng::Scene& scene() { return *engine->activeScene(); }
  // Starts the level on `day` (the store has loaded its fresh record by then).
  void StartLevel(int day) {
    game::SaveData::data() = game::PlayerData(day, 0);
    engine->Step(1);
  }
  // The generator's pieces still in play, in the order they were laid.
  std::vector<eng::GameObject*> Pieces() {
    std::vector<eng::GameObject*> out;
    for (eng::Transform* c : genGo->transform().children())
      if (!c->gameObject().destroyed()) out.push_back(&c->gameObject());
    return out;
  }
  static bool IsBucket(eng::GameObject* go) {
    return go->GetComponent<game::BucketTrigger>() != nullptr;
  }

  testutil::TempDir dir;
  eng::LogCapture log;
  eng::AnalyticsCapture analytics;
  std::unique_ptr<eng::Engine> engine;
  eng::GameObject* razorGo = nullptr;
  game::Razor* razor = nullptr;
  eng::GameObject* camGo = nullptr;
  eng::GameObject* finalPiece = nullptr;
  eng::Animator* finalAnimator = nullptr;
  eng::SkinnedMeshRenderer* finalMesh = nullptr;
  std::shared_ptr<eng::Material> shorts;
  game::LegFinal* legFinal = nullptr;
  eng::GameObject* genGo = nullptr;
  game::LevelGenerator* gen = nullptr;
};

}  // namespace level_test
