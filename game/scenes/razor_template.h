// The razor as scene data: the body (Razor, a driven rigid body, a solid head box that pushes the
// cream and a trigger that reports the "Cream" and "Water" volumes, all tagged "Razor") and its
// separate visual mesh (handle and head, the animated part with the "Down" press animation, the
// foam with its blend shape, the collected hairs and the sparkle). Also the physics layers the
// shaving play relies on.
#pragma once

#include <vector>

#include "game/shaving/razor_paint.h"
#include "game/tuning/layers.h"
#include "platform/core/math.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace game {

class Razor;

// The razor's part of the collision matrix: its body meets everything but the leg surface, which
// only its ray looks at. Process-wide; idempotent.
void ConfigureShavingPhysicsLayers();

// How each razor skin of the catalogue looks (index: RazorCatalogue), entry 0 the classic razor
// of the "razor.*" tuning colours. Two have a patterned handle.
const std::vector<RazorLook>& RazorLooks();

// Creates the razor with its body at `position` (the mesh beside it, in its rest pose) and
// returns the Razor. It stays inactive until SetActive(true). Its mesh carries a RazorPaint over
// its own materials, painted with the classic look.
Razor* CreateRazor(eng::Scene& scene, eng::Vec3 position);

}  // namespace game
