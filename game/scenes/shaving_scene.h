// The "shaving" test scene: a razor that is switched on from the start, three leg pieces (one of
// each template) in a row, the reactions overlay, the fog and a camera that follows the razor, so
// legs can be played in the window (or by --autoplay) without the level flow around them.
#pragma once

#include "platform/core/scene.h"

namespace game {

inline constexpr const char* kShavingScene = "shaving";

// Where the razor starts and where the first piece stands; the pieces follow 11 apart.
inline constexpr float kShavingRazorStartZ = -2.5f;
inline constexpr float kShavingFirstPieceZ = 1.f;
inline constexpr float kShavingPieceSpacing = 11.f;

void BuildShavingScene(eng::Scene& scene);

// The "bucket" scene: the same razor and camera over one leg, a water bucket and another leg,
// laid out as the level generator lays them, to watch the razor go through the water.
inline constexpr const char* kBucketScene = "bucket";
void BuildBucketScene(eng::Scene& scene);

}  // namespace game
