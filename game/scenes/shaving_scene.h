// The "shaving" test scene: a razor that is switched on from the start, three leg pieces (one of
// each template) in a row, the reactions overlay, the fog and a camera that follows the razor, so
// legs can be played in the window (or by --autoplay) without the level flow around them.
#pragma once

#include "platform/core/scene.h"

namespace game {

inline constexpr const char* kShavingScene = "shaving";

// Where the razor starts, where the first piece stands and how far apart the pieces follow: the
// "course.shaving*" tuning values.
void BuildShavingScene(eng::Scene& scene);

// The "bucket" scene: the same razor and camera over one leg, a water bucket and another leg,
// laid out as the level generator lays them, to watch the razor go through the water.
inline constexpr const char* kBucketScene = "bucket";
void BuildBucketScene(eng::Scene& scene);

// The "piece-<name>" scenes, one per piece catalogue entry ("piece-slider", ...): the same razor
// and camera over two pieces of that entry in a row, with the level's rules and reactions, to
// look at one kind of piece whatever the day.
inline constexpr const char* kPieceScenePrefix = "piece-";
void BuildPieceScene(eng::Scene& scene, int slot);

}  // namespace game
