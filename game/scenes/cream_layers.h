// The cream field's part of the process-wide physics layer matrix (the razor's part is
// ConfigureShavingPhysicsLayers in razor_template.h; a scene with leg pieces calls both):
//   9 and 10  cream balls: each half meets itself, the leg surface (11), the fence and other
//             layer-0 colliders and the razor, but the two halves pass through each other, so a
//             pushed field packs into a dense foam and needs half the ball contacts;
//   11        the leg surface (a static mesh the balls rest on; rays look for it by mask);
//   12        hairs: they meet only the razor, so nothing else moves them before it touches them.
#pragma once

#include "game/tuning/layers.h"

namespace game {

void ConfigureCreamPhysicsLayers();

}  // namespace game
