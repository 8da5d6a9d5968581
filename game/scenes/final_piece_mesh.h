// Meshes made in code for the final piece: the wax layer (a puddle that two blend shapes spread
// along the leg, plus a dollop shape for the intro), the wooden spatula and the padded bench the
// leg lies on. Depends on platform/render's Mesh and on the leg mesh's outline (leg_mesh.h).
//
// Wax coordinates: the mesh's origin is on the top of the leg at the wax's centre
// (0, LegTopY(z0), z0) for the centre z0 it was made for; +z runs toward the foot. Blend shapes:
// 0 "Dollop" (a mound in the puddle's middle), 1 "SpreadForward" (the +z half reaches
// z0 + length), 2 "SpreadBack" (the -z half reaches z0 - length).
#pragma once

#include <memory>

#include "platform/render/mesh.h"

namespace game {

struct WaxShape {
  float centreZ = 4.6f;  // leg z of the puddle's centre
  float length = 1.5f;   // how far each spread shape reaches from the centre
  float puddle = 0.2f;   // half-length of the unspread puddle
  float halfWidth = 0.55f;
  float thickness = 0.045f;
};

// Height of the leg's skin at (x, z) of the leg's frame (its elliptic section).
float LegSurfaceY(float x, float z);

std::shared_ptr<eng::Mesh> MakeWaxMesh(const WaxShape& shape);
// A flat paddle standing on its blade's edge at the origin: the handle rises along +Y, the blade
// is `bladeWidth` wide along Z and thin along X.
std::shared_ptr<eng::Mesh> MakeSpatulaMesh(float bladeWidth = 1.1f, float height = 1.7f);
// A box with rounded vertical edges, its top face at y = 0.
std::shared_ptr<eng::Mesh> MakeCushionMesh(eng::Vec3 size, float radius);

}  // namespace game
