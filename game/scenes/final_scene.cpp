/*
 * Builds two scenes that play the waxing ending on its own, with no level before it. Both go
 * through BuildFinal, which sets up save data, camera and fog, then the canvas, the final stage
 * and the UIManager, wires them together and starts the leg's intro after a delay. The rough
 * variant then finds the LevelRun that BuildFinal made, gives it a preset count of negatives and
 * wires it to a ReactionsManager that shares the same fog.
 */
#include "game/scenes/final_scene.h"

#include "game/final/leg_final.h"
#include "game/level/level_generator.h"
#include "game/level/level_run.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/presentation/fog_controller.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/screenshot_maker.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/feedback_template.h"
#include "game/scenes/final_stage.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/lighting.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"

namespace game {

namespace {

using eng::Vec3;

// The final stage alone, with the main screen that opens its win panel.
FinalStage BuildFinal(eng::Scene& scene, FogController*& fog) {
  ApplyLighting();
  const TuningValues& tune = Tuning();
  eng::Scene::BuildScope build(scene);
  scene.CreateObject("SaveData")->AddComponent<SaveData>();

  const Vec3 piece(0.f, tune.course.finalHeight, 0.f);
  eng::GameObject* camGo = scene.CreateObject("Main Camera");
  camGo->SetTag("MainCamera");
  // The camera is placed relative to the piece, so a change of finalHeight moves both and keeps
  // the framing.
  camGo->transform().SetPosition(piece + tune.camera.finalOffset);
  camGo->transform().SetRotation(eng::Euler(tune.camera.finalEuler));
  auto* camera = camGo->AddComponent<eng::Camera>();
  camera->fieldOfView = tune.camera.levelFov;
  camera->fitAspect = tune.camera.levelFitAspect;
  // Must be set before CreateFog, which caps the backdrop's distance at 0.9 of the far plane, here
  // 180.
  camera->farClipPlane = 200.f;
  fog = CreateFog(scene, *camera);

  eng::GameObject* canvasGo = scene.CreateObject("MainCanvas");
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->referenceResolution = eng::Vec2(1080.f, 1920.f);
  canvas->matchWidthOrHeight = 0.5f;
  canvas->expand = true;  // the whole layout stays on screen in any shape
  const FinalStage stage = CreateFinalStage(scene, canvasGo->transform(), piece);
  UIManager* ui = scene.CreateObject("UIManager")->AddComponent<UIManager>();
  ui->winPanel = stage.winPanel;
  scene.CreateObject("ScreenshotMaker")->AddComponent<ScreenshotMaker>();
  // No generator: the win is neither saved nor reported here.
  WireFinalStage(stage, nullptr, ui);
  // The rules of a won level: its stars and its reward.
  auto* run = scene.CreateObject("LevelRun")->AddComponent<LevelRun>();
  if (stage.winPanel) WireWinPanel(*stage.winPanel, run);

  // The delayed call holds a Ref and checks it when it fires, because the leg may be gone by then.
  eng::Ref<LegFinal> legFinal = stage.legFinal;
  eng::DOVirtualDelay(kFinalSceneIntroDelay, [legFinal] {
    if (LegFinal* f = legFinal.get()) f->StartAnimation();
  });
  return stage;
}

}  // namespace

void BuildFinalScene(eng::Scene& scene) {
  FogController* fog = nullptr;
  BuildFinal(scene, fog);
}

void BuildFinalRoughScene(eng::Scene& scene) {
  FogController* fog = nullptr;
  BuildFinal(scene, fog);
  eng::Scene::BuildScope build(scene);
  // Only the fog is hooked up: unlike CreateReactions, this sets no pop-ups or warning messages.
  auto* reactions = scene.CreateObject("Reactions")->AddComponent<ReactionsManager>();
  reactions->fogController = fog;
  if (LevelRun* run = scene.FindObjectOfType<LevelRun>(true)) {
    run->negativeCount = kFinalRoughNegatives;
    WireLevelRun(*run, reactions);
  }
}

}  // namespace game
