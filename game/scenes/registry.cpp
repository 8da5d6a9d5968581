/*
 * Ties each scene name to the function that builds it, so that the engine can start a scene by
 * name. Builders that need more than the scene itself, such as the player's progress or a
 * catalogue slot, are wrapped in lambdas that carry it.
 */
#include "game/scenes/registry.h"

#include "game/level/save_data.h"
#include "game/presentation/backdrop_pass.h"
#include "game/presentation/cream_pass.h"
#include "game/scenes/final_scene.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/lookdev_scene.h"
#include "game/scenes/shaving_scene.h"
#include "game/tuning/piece_catalogue.h"

namespace game {

void RegisterScenes(eng::Engine& engine) { RegisterScenes(engine, SaveData::Progress()); }

void RegisterScenes(eng::Engine& engine, PlayerProgress& progress) {
  engine.RegisterScene(kLookdevScene, BuildLookdevScene);
  engine.RegisterScene(kLevelScene,
                       [&progress](eng::Scene& scene) { BuildLevelScene(scene, progress); });
  engine.RegisterScene(kSettingsScene,
                       [&progress](eng::Scene& scene) { BuildSettingsScene(scene, progress); });
  engine.RegisterScene(kShavingScene, BuildShavingScene);
  engine.RegisterScene(kBucketScene, BuildBucketScene);
  // One scene per catalogue entry, named prefix plus entry name. PieceNames() must hold at least
  // kPieceEntries names, and `slot` is captured by value because the loop variable is gone when a
  // builder runs.
  for (int slot = 0; slot < kPieceEntries; ++slot)
    engine.RegisterScene(kPieceScenePrefix + PieceNames()[static_cast<size_t>(slot)],
                         [slot](eng::Scene& scene) { BuildPieceScene(scene, slot); });
  engine.RegisterScene(kFinalScene, BuildFinalScene);
  engine.RegisterScene(kFinalRoughScene, BuildFinalRoughScene);
  // The cream's and the sky's materials are drawn by the game's own passes.
  UseBackdropPass(engine);
  UseCreamPass(engine);
}

}  // namespace game
