#include "game/scenes/shaving_scene.h"

#include "game/level/camera_follow.h"
#include "game/level/level_generator.h"
#include "game/presentation/reactions_manager.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/feedback_template.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/water_bucket_template.h"
#include "game/shaving/razor.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "water/rivulo_interactor.h"

namespace game {

namespace {
using eng::Vec3;

// Behind and above the razor, looking down the course: the head in the lower third, the next
// legs filling the middle, the fog glowing up from below behind them.
constexpr Vec3 kCameraOffset{0.f, 3.3f, -3.5f};
constexpr float kCameraPitch = 30.f;
constexpr float kCameraFov = 55.f;
constexpr float kCameraFollowSpeed = 6.f;

void Lighting() {
  auto& light = eng::RenderSettings::Get();
  light.lightDirection = glm::normalize(Vec3(0.3f, -0.85f, 0.42f));
  light.lightColor = eng::Color(1.f, 0.96f, 0.92f, 1.f);
  light.ambientSky = eng::Color(0.66f, 0.6f, 0.72f, 1.f);
  light.ambientGround = eng::Color(0.42f, 0.32f, 0.36f, 1.f);
}

// The razor switched on, the camera following it; returns the razor.
Razor* RazorAndCamera(eng::Scene& scene, eng::Camera*& camera) {
  Razor* razor = CreateRazor(scene, Vec3(0.f, 0.f, kShavingRazorStartZ));
  razor->SetActive(true);

  eng::GameObject* camGo = scene.CreateObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform().SetPosition(razor->transform().position() + kCameraOffset);
  camGo->transform().SetRotation(eng::Euler(kCameraPitch, 0.f, 0.f));
  camera = camGo->AddComponent<eng::Camera>();
  camera->fieldOfView = kCameraFov;
  camera->fitAspect = 9.f / 16.f;
  camera->farClipPlane = 200.f;
  auto* follow = camGo->AddComponent<CameraFollow>();
  follow->toFollow = &razor->gameObject();
  follow->speed = kCameraFollowSpeed;
  return razor;
}
// The physics layers and the light that every scene with the razor and legs shares.
void ShavingWorld() {
  ConfigureShavingPhysicsLayers();
  ConfigureCreamPhysicsLayers();
  Lighting();
}

}  // namespace

void BuildShavingScene(eng::Scene& scene) {
  ShavingWorld();
  eng::Scene::BuildScope build(scene);
  eng::Camera* camera = nullptr;
  Razor* razor = RazorAndCamera(scene, camera);

  const eng::Template pieces[] = {LegLongTemplate, LegStripsTemplate, LegWideTemplate};
  std::vector<eng::GameObject*> laid;
  float z = kShavingFirstPieceZ;
  for (const eng::Template& t : pieces) {
    laid.push_back(scene.Instantiate(t, Vec3(0.f, 0.f, z), eng::Identity()));
    z += kShavingPieceSpacing;
  }

  FogController* fog = CreateFog(scene, *camera);
  razor->reactionsManager = CreateReactions(scene, fog);
  // No generator: the pieces stay when passed.
  for (eng::GameObject* piece : laid)
    if (piece) WirePiece(*piece, {nullptr, razor, razor->reactionsManager});
}

void BuildBucketScene(eng::Scene& scene) {
  ShavingWorld();
  eng::Scene::BuildScope build(scene);
  eng::Camera* camera = nullptr;
  Razor* razor = RazorAndCamera(scene, camera);
  razor->gameObject().AddComponent<water::RivuloInteractor>();

  const float legZ = kShavingFirstPieceZ, nextZ = legZ + kShavingPieceSpacing;
  eng::GameObject* laid[] = {
      scene.Instantiate(LegStripsTemplate, Vec3(0.f, 0.f, legZ), eng::Identity()),
      scene.Instantiate(WaterBucketTemplate,
                        Vec3(0.f, LevelGenerator::kWaterHeight, nextZ - LevelGenerator::kWaterBack),
                        eng::Identity()),
      scene.Instantiate(LegLongTemplate, Vec3(0.f, 0.f, nextZ + LevelGenerator::kWaterSpacingMin),
                        eng::Identity()),
  };

  FogController* fog = CreateFog(scene, *camera);
  razor->reactionsManager = CreateReactions(scene, fog);
  for (eng::GameObject* piece : laid)
    if (piece) WirePiece(*piece, {nullptr, razor, razor->reactionsManager});
}

}  // namespace game
