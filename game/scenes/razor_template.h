// The razor as scene data: the body (Razor, a driven rigid body, a solid head box that pushes the
// cream and a trigger that reports the "Cream" and "Water" volumes, all tagged "Razor") and its
// separate visual mesh (handle and head, the animated part with the "Down" press animation, the
// foam with its blend shape, the collected hairs and the sparkle). Also the physics layers the
// shaving play relies on.
#pragma once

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

// Creates the razor with its body at `position` (the mesh beside it, in its rest pose) and
// returns the Razor. It stays inactive until SetActive(true).
Razor* CreateRazor(eng::Scene& scene, eng::Vec3 position);

}  // namespace game
