#include "game/scenes/registry.h"

#include "game/presentation/backdrop_pass.h"
#include "game/presentation/cream_pass.h"
#include "game/scenes/final_scene.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/lookdev_scene.h"
#include "game/scenes/shaving_scene.h"

namespace game {

void RegisterScenes(eng::Engine& engine) {
  engine.RegisterScene(kLookdevScene, BuildLookdevScene);
  engine.RegisterScene(kLevelScene, BuildLevelScene);
  engine.RegisterScene(kShavingScene, BuildShavingScene);
  engine.RegisterScene(kBucketScene, BuildBucketScene);
  engine.RegisterScene(kFinalScene, BuildFinalScene);
  engine.RegisterScene(kFinalRoughScene, BuildFinalRoughScene);
  // The cream's and the sky's materials are drawn by the game's own passes.
  UseCreamPass(engine);
  UseBackdropPass(engine);
}

}  // namespace game
