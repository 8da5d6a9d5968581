// Shared fixture of the final-stage tests: an engine with scripted input on a 540 x 960 screen and
// a hand-built scene holding the progress store (in a temporary data directory), a main camera
// where the level's ending puts it, a level generator with an empty course (for Confetti), the
// final stage from its real template (piece, tutorial, win panel) and a UIManager that opens the
// panel.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/final/leg_final.h"
#include "game/level/level_generator.h"
#include "game/level/level_run.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/presentation/tutorial.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/final_piece_template.h"
#include "game/scenes/final_stage.h"
#include "game/scenes/level_wiring.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/io/analytics.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/camera.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "tests/io/temp_dir.h"

namespace final_test {

inline constexpr float kStep = 0.02f;

class FinalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Screen::SetSize(540, 960);
    eng::Storage::SetDataDir(dir.path());
    eng::Random::Global().Seed(11);
    engine = std::make_unique<eng::Engine>();
    input = &engine->System<eng::InputSystem>().Scripted();
    engine->SetScene(std::make_unique<eng::Scene>("final-test"));
    eng::Scene& s = scene();
    eng::Scene::BuildScope build(s);
    s.CreateObject("SaveData")->AddComponent<game::SaveData>();
    const eng::Vec3 piece(0.f, game::Tuning().course.finalHeight, 40.f);
    eng::GameObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition(piece + game::Tuning().camera.finalOffset);
    cam->transform().SetRotation(eng::Euler(game::Tuning().camera.finalEuler));
    cam->AddComponent<eng::Camera>()->fieldOfView = 52.f;
    gen = s.CreateObject("LevelGenerator")->AddComponent<game::LevelGenerator>();
    gen->maxCount = 0;  // no course: only the win is reported
    eng::GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>()->matchWidthOrHeight = 0.5f;
    stage = game::CreateFinalStage(s, canvas->transform(), piece);
    ui = s.CreateObject("UIManager")->AddComponent<game::UIManager>();
    ui->winPanel = stage.winPanel;
    f = stage.legFinal;
    game::WireFinalStage(stage, gen, ui);
    run = s.CreateObject("LevelRun")->AddComponent<game::LevelRun>();
    game::WireWinPanel(*stage.winPanel, run);
  }
  void TearDown() override {
    engine.reset();
    eng::Storage::SetDataDir("");
  }

  eng::Scene& scene() { return *engine->activeScene(); }
  void Seconds(float s) { engine->Step(static_cast<int>(std::lround(s / kStep))); }
  void Frame() { engine->Step(1); }
  // Lets the intro play to its end: the spreading stage is open.
  void OpenSpreading() {
    f->StartAnimation();
    Seconds(game::kFinalIntroSeconds + 0.1f);
    ASSERT_TRUE(f->active);
  }
  // Covers both ends by hand and lets the spatula slide away: the peel stage is open.
  void OpenPeel() {
    OpenSpreading();
    wax()->SetBlendShapeWeight(game::LegFinal::kShapeForward, 100.f);
    wax()->SetBlendShapeWeight(game::LegFinal::kShapeBack, 100.f);
    Hold(eng::Vec2(270.f, 480.f));  // press
    Hold(eng::Vec2(270.f, 480.f));  // held still: the check sees both ends covered
    Release();
    Seconds(game::Tuning().final.spatulaLeaveSeconds + 0.1f);
    ASSERT_TRUE(f->peel);
    ASSERT_TRUE(f->active);
  }
  void Hold(eng::Vec2 at) {
    input->SetPointer(true, at);
    Frame();
  }
  void Release() {
    input->SetPointer(false, eng::Vec2(0.f));
    Frame();
  }
  eng::SkinnedMeshRenderer* wax() const { return f->wax.get(); }
  float w1() const { return wax()->GetBlendShapeWeight(game::LegFinal::kShapeForward); }
  float w2() const { return wax()->GetBlendShapeWeight(game::LegFinal::kShapeBack); }
  game::Tutorial* tutorial() const { return stage.tutorial; }

  testutil::TempDir dir;
  eng::LogCapture log;
  eng::AnalyticsCapture analytics;
  std::unique_ptr<eng::Engine> engine;
  eng::ScriptedInput* input = nullptr;
  game::LevelGenerator* gen = nullptr;
  game::FinalStage stage;
  game::UIManager* ui = nullptr;
  game::LegFinal* f = nullptr;
  game::LevelRun* run = nullptr;
};

}  // namespace final_test
