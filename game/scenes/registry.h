// Every scene the executable can start, registered by name with the engine, and the render
// passes their materials need.
#pragma once

#include "platform/core/engine.h"

namespace game {

// The scene the game starts in and reloads after each won level.
inline constexpr const char* kLevelScene = "level";

class PlayerProgress;

// The level scenes play and save `progress` (the app's; it must outlive the engine). The first
// form uses the progress in use (SaveData::Progress()).
void RegisterScenes(eng::Engine& engine, PlayerProgress& progress);
void RegisterScenes(eng::Engine& engine);

}  // namespace game
