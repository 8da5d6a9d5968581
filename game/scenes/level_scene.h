// The level scene ("level"): the progress store first, then the razor, the follow camera, the
// sweeping LegDestroyer, the start screen (LEVEL and the day, the coin balance, the pulsing
// tap-to-play button, breathing bars, the white fade-in), the developer screenshot key, the level
// generator with the leg templates and the water bucket, the final piece with its hints, the win
// panel, confetti, the fog and the reactions, and the level's rules (LevelRun) they show.
#pragma once

#include "platform/core/math.h"

namespace eng {
class Scene;
}

namespace game {

class PlayerProgress;

// Its tunables are in the "course" and "camera" tuning files. The final piece waits far beyond the
// fog until the course is complete.
inline constexpr eng::Vec3 kFinalPieceWaitingAt{0.f, -2.84f, 600.f};

// The level of `progress`'s day; the scene's generator, main screen and rules read and change that
// progress. The first form uses the progress in use (SaveData::Progress()).
void BuildLevelScene(eng::Scene& scene, PlayerProgress& progress);
void BuildLevelScene(eng::Scene& scene);

// The level's start screen with the settings panel open (for screenshots).
inline constexpr const char* kSettingsScene = "settings";
void BuildSettingsScene(eng::Scene& scene, PlayerProgress& progress);

}  // namespace game
