// The final waxing piece as scene data. The root "FinalPiece" carries the `Final` trigger that
// the razor enters to start the ending (up at the razor's height, since the level generator
// stands the piece 2.84 below the course). Its child 0, "LegFinal", carries LegFinal and the
// intro Animator (held until StartAnimation; the clip's last moment sends "FinishedAnimation").
// Under child 0: "Bench" (the padded bench and towel), "Leg" (the leg's skinned mesh: slots skin /
// shorts / nails), "Spatula" (the wooden spatula, LegFinal's woodStick), "Strip" (the carrier
// of the wax: "BendWarp" with the bend deformer that peels it, and "Wax", the wax layer with its
// spread blend shapes, modifier stack and warp binding), "Hairs" (the hairs of the waxed area)
// and "Shimmer" (the sparkle of the finish). Depends on the final stage's components, the level's
// Final trigger, physics, render and anim.
//
// The camera that the level generator turns onto the piece (piece + (1.33, 4.44, 7.51), Euler
// (40, -27.4, 0)) looks at the waxed area, which lies kFinalContentZ + the wax centre ahead of the
// root.
#pragma once

#include "platform/core/math.h"

namespace eng {
class GameObject;
class Scene;
class Transform;
}  // namespace eng

namespace game {

// Child 0 in the root's frame: the leg lies along +Z with its top level with the root.
inline constexpr eng::Vec3 kFinalContentOffset{-0.8f, 0.f, 7.1f};
// The waxed area on the leg, in the leg's frame.
inline constexpr float kFinalWaxCentreZ = 4.6f;
inline constexpr float kFinalWaxLength = 1.5f;  // LegFinal::maxMovementLength
// The intro: the leg rises onto its bench, the spatula drops onto a dollop of wax.
inline constexpr float kFinalIntroSeconds = 1.5f;

// Builds the final piece with its root at `position` (under `parent` when given) and returns
// the root. The leg comes dressed with the first skin and nail materials.
eng::GameObject* CreateFinalPiece(eng::Scene& scene, eng::Vec3 position,
                                  eng::Transform* parent = nullptr);
// The same at the origin, as an eng::Template.
eng::GameObject* FinalPieceTemplate(eng::Scene& scene);

}  // namespace game
