// The "final" test scene: the final piece with its intro started at once, the tutorial hints, the
// win panel (opened by a UIManager when the peel is done), the progress store and a camera where
// the level's ending puts it, so the waxing can be played alone in the window. Collecting the
// coins reloads it.
#pragma once

#include "platform/core/scene.h"

namespace game {

inline constexpr const char* kFinalScene = "final";
// The intro starts this long after the scene opens (the level starts it when its camera turn ends).
inline constexpr float kFinalSceneIntroDelay = 0.5f;

void BuildFinalScene(eng::Scene& scene);

// The "final-rough" scene: the same stage after a rough level, its reactions manager holding six
// negative reactions, so that the win panel awards one star.
inline constexpr const char* kFinalRoughScene = "final-rough";
inline constexpr int kFinalRoughNegatives = 6;
void BuildFinalRoughScene(eng::Scene& scene);

}  // namespace game
