/*
 * Builds three small scenes for trying out pieces without the level flow: a row of three legs, a
 * water bucket between two legs, and two copies of one catalogue piece. All follow the same path:
 * physics layers and light, razor and camera, the pieces, fog and reactions, then the wiring. The
 * wiring comes last because it hands each piece the razor and the reactions, which must exist by
 * then.
 */
#include "game/scenes/shaving_scene.h"

#include <vector>

#include "game/level/camera_follow.h"
#include "game/level/level_generator.h"
#include "game/level/level_run.h"
#include "game/presentation/reactions_manager.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/feedback_template.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/lighting.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/water_bucket_template.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "water/rivulo_interactor.h"

namespace game {

namespace {
using eng::Vec3;

// The razor switched on, the camera following it; returns the razor.
Razor* RazorAndCamera(eng::Scene& scene, eng::Camera*& camera) {
  // Behind and above the razor, looking down the course: the head in the lower third, the next
  // legs filling the middle, the fog glowing up from below behind them.
  const TuningValues& tune = Tuning();
  Razor* razor = CreateRazor(scene, Vec3(0.f, 0.f, tune.course.shavingRazorStartZ));
  razor->SetActive(true);

  eng::GameObject* camGo = scene.CreateObject("Main Camera");
  camGo->SetTag("MainCamera");
  // Placed relative to the razor, so moving the razor's start in the tuning keeps the same
  // framing.
  camGo->transform().SetPosition(razor->transform().position() + tune.camera.shavingOffset);
  camGo->transform().SetRotation(eng::Euler(tune.camera.shavingPitch, 0.f, 0.f));
  camera = camGo->AddComponent<eng::Camera>();
  camera->fieldOfView = tune.camera.shavingFov;
  // A portrait screen: 9:16 is a width of 0.5625 of the height.
  camera->fitAspect = 9.f / 16.f;
  camera->farClipPlane = 200.f;
  auto* follow = camGo->AddComponent<CameraFollow>();
  follow->toFollow = &razor->gameObject();
  follow->speed = tune.camera.shavingFollowSpeed;
  return razor;
}
// The physics layers and the light that every scene with the razor and legs shares.
void ShavingWorld() {
  // Each builder calls this before it creates its first object.
  ConfigureShavingPhysicsLayers();
  ConfigureCreamPhysicsLayers();
  ApplyLighting();
}

}  // namespace

void BuildShavingScene(eng::Scene& scene) {
  ShavingWorld();
  eng::Scene::BuildScope build(scene);
  // Filled in by RazorAndCamera through its reference parameter, so it is set before the fog
  // dereferences it.
  eng::Camera* camera = nullptr;
  Razor* razor = RazorAndCamera(scene, camera);

  const eng::Template pieces[] = {LegLongTemplate, LegStripsTemplate, LegWideTemplate};
  std::vector<eng::GameObject*> laid;
  const TuningValues::Course& course = Tuning().course;
  // The pieces stand at the first z, then one and two spacings further on.
  float z = course.shavingFirstPieceZ;
  for (const eng::Template& t : pieces) {
    laid.push_back(scene.Instantiate(t, Vec3(0.f, 0.f, z), eng::Identity()));
    z += course.shavingPieceSpacing;
  }

  FogController* fog = CreateFog(scene, *camera);
  // The reactions take the fog, so the fog is made first. The razor must hold the reactions before
  // the loop below, which reads them back from it for each piece.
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
  // RazorAndCamera does not add this component, and the other two builders do without it.
  razor->gameObject().AddComponent<water::RivuloInteractor>();

  const TuningValues::Course& course = Tuning().course;
  // `nextZ` is where the second leg would stand without a bucket. The bucket goes waterBack in
  // front of it and the leg moves waterSpacingMin beyond it. With a first z of 10, a spacing of 8,
  // waterBack 3 and waterSpacingMin 2, the leg stands at 10, the bucket at 15 and the second leg
  // at 20.
  const float legZ = course.shavingFirstPieceZ, nextZ = legZ + course.shavingPieceSpacing;
  eng::GameObject* laid[] = {
      scene.Instantiate(LegStripsTemplate, Vec3(0.f, 0.f, legZ), eng::Identity()),
      scene.Instantiate(WaterBucketTemplate,
                        Vec3(0.f, course.waterHeight, nextZ - course.waterBack), eng::Identity()),
      scene.Instantiate(LegLongTemplate, Vec3(0.f, 0.f, nextZ + course.waterSpacingMin),
                        eng::Identity()),
  };

  FogController* fog = CreateFog(scene, *camera);
  razor->reactionsManager = CreateReactions(scene, fog);
  // The bucket is wired in the same way as the legs; the null stands for the generator, which this
  // scene lacks.
  for (eng::GameObject* piece : laid)
    if (piece) WirePiece(*piece, {nullptr, razor, razor->reactionsManager});
}

void BuildPieceScene(eng::Scene& scene, int slot) {
  ShavingWorld();
  eng::Scene::BuildScope build(scene);
  eng::Camera* camera = nullptr;
  Razor* razor = RazorAndCamera(scene, camera);
  const TuningValues::Course& course = Tuning().course;
  std::vector<eng::GameObject*> laid;
  for (int i = 0; i < 2; ++i) {
    const float z = course.shavingFirstPieceZ + course.shavingPieceSpacing * static_cast<float>(i);
    // A template is called with the scene alone, so the lambda carries the slot along. The slot is
    // not checked here; RegisterScenes passes 0 to kPieceEntries - 1.
    laid.push_back(scene.Instantiate([slot](eng::Scene& s) { return LegPieceTemplate(s, slot); },
                                     Vec3(0.f, 0.f, z), eng::Identity()));
  }
  FogController* fog = CreateFog(scene, *camera);
  razor->reactionsManager = CreateReactions(scene, fog);
  // This scene also has a LevelRun. It is created and wired to the reactions before the pieces,
  // since each piece is given a pointer to it.
  auto* run = scene.CreateObject("LevelRun")->AddComponent<LevelRun>();
  WireLevelRun(*run, razor->reactionsManager.get());
  for (eng::GameObject* piece : laid)
    if (piece) WirePiece(*piece, {nullptr, razor, razor->reactionsManager, run});
}

}  // namespace game
