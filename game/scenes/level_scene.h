// The level scene ("level"): the progress store first, then the razor, the follow camera, the
// sweeping LegDestroyer, the start screen (LEVEL and the day, the coin balance, the pulsing
// tap-to-play button, breathing bars, the white fade-in), the developer screenshot key, the level
// generator with the leg templates and the water bucket, the final piece with its hints, the win
// panel, confetti, the fog and the reactions.
#pragma once

#include "platform/core/math.h"

namespace eng {
class Scene;
}

namespace game {

// Where the razor waits and where the course starts.
inline constexpr float kLevelRazorStartZ = -2.5f;
inline constexpr float kLevelCourseStartZ = 1.f;
// Behind and above the razor, looking down the course.
inline constexpr eng::Vec3 kLevelCameraOffset{0.f, 4.6f, -4.2f};
inline constexpr float kLevelCameraPitch = 38.f;
inline constexpr float kLevelCameraFov = 52.f;
// The screen shape the course is framed for: narrower screens widen the view to keep its width.
inline constexpr float kLevelCameraFitAspect = 9.f / 16.f;
inline constexpr float kLevelCameraSpeed = 6.f;
// The LegDestroyer trails the razor by this much, on its own layer that meets only layer 0.
inline constexpr float kLegDestroyerDistance = 3.f;
inline constexpr int kLegDestroyerLayer = 13;
// Where the final piece waits, far beyond the fog, until the course is complete.
inline constexpr eng::Vec3 kFinalPieceWaitingAt{0.f, -2.84f, 600.f};
// The scene's piece count until the level start applies the day's.
inline constexpr int kLevelInitialMaxCount = 2;

void BuildLevelScene(eng::Scene& scene);

}  // namespace game
