#include "game/scenes/registry.h"

#include "game/level/save_data.h"
#include "game/scenes/lookdev_scene.h"
#include "game/scenes/shaving_scene.h"

namespace game {

void RegisterScenes(eng::Engine& engine) {
  engine.RegisterScene(kLookdevScene, BuildLookdevScene);
  engine.RegisterScene(kLevelScene, [](eng::Scene& s) {
    // First, so that the progress record is loaded before anything else reads it.
    s.CreateObject("SaveData")->AddComponent<SaveData>();
  });
  engine.RegisterScene(kShavingScene, BuildShavingScene);
}

}  // namespace game
