#include "game/scenes/registry.h"

namespace game {

void RegisterScenes(eng::Engine& engine) {
  engine.RegisterScene(kLevelScene, [](eng::Scene&) {});
}

}  // namespace game
