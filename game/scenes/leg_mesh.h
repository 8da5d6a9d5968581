// Meshes made in code for the leg pieces: a leg lying on its back along +Z, lofted through
// cross-sections from the thigh (with a cuff of shorts) over the knee and the calf to the ankle,
// where the foot turns up over its heel and arch to the ball and ends in five toes with nails;
// and the single hair strand. Depends on platform/render's Mesh only.
//
// Leg coordinates (the piece root's): the thigh starts at z = kLegStartZ, the ankle is near
// z = kLegAnkleZ and the foot stands up to about y = 1.2 at z ≈ 8.5. The top of the leg, which
// the cream covers, runs at y ≈ 0.04 … −0.06; the leg is about 2.3 wide at the thigh and 1.2 at
// the ankle. Sub-meshes: 0 skin, 1 shorts cuff, 2 toenails (the material slots of the leg).
#pragma once

#include <memory>

#include "platform/render/mesh.h"

namespace game {

inline constexpr float kLegStartZ = -1.f;
inline constexpr float kLegAnkleZ = 7.7f;

// Height of the top of the leg at z (local), for placing things on it; the shin's mesh follows
// it within a few hundredths.
float LegTopY(float z);
// Half the leg's width at z (local).
float LegHalfWidth(float z);

std::shared_ptr<eng::Mesh> MakeLegMesh();
// The soft shadow under a leg lying at rest: a flat mesh in the x-z plane (y = 0) over the leg's
// footprint, thigh to heel, and a little beyond it. uv.y carries the distance from the shadow's
// core: 0 under the middle of the leg, rising to 1 at `spread` times the leg's half-width to the
// sides and a little past either end, for a blended material whose opacity falls with uv.y (the
// Fog kind). One mesh, so one draw per leg.
std::shared_ptr<eng::Mesh> MakeLegShadowMesh(float spread = 1.6f);
// A tapered strand standing on the origin along +Y, 1.8 units tall; hairs scale it down (to
// about 0.27 at their full scale, so their tips stand out of the cream).
std::shared_ptr<eng::Mesh> MakeHairMesh();

}  // namespace game
