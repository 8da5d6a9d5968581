// The look-development scene "lookdev": a lit leg-like mesh with a cream field of a few hundred
// balls on it, a sparkle effect, a water patch and a rainbow fog backdrop, for seeing and
// capturing what the renderer draws (shaverun --scene lookdev --frames 60 --screenshot x.png).
#pragma once

#include "platform/core/scene.h"

namespace game {

inline constexpr const char* kLookdevScene = "lookdev";

void BuildLookdevScene(eng::Scene& scene);

}  // namespace game
