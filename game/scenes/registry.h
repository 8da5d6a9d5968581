// Every scene the executable can start, registered by name with the engine, and the render
// passes their materials need.
#pragma once

#include "platform/core/engine.h"

namespace game {

// The scene the game starts in and reloads after each won level.
inline constexpr const char* kLevelScene = "level";

void RegisterScenes(eng::Engine& engine);

}  // namespace game
