// The leg pieces as scene data. Each template builds a piece whose root (at the piece's position)
// carries Leg and a trigger across the far end for the "LegDestroyer" collider; below it: "Model"
// (the leg's skinned mesh, slots skin / shorts / nails, and the appear and "Ouch" animations;
// its child "Shadow" is the soft shadow under the leg),
// "Surface" (the leg's triangles as a collider on layer 11), "CreamManager" (the cream renderer
// and the field's upkeep), "CreamGenerator" (lays out the balls, hairs and fence when the piece is
// created), "LegEnd" (the end trigger at the ankle) and hazards ("Obstacle" triggers) where the
// entry has them. The razor runs along x = 0; every field is centred on it.
//
// Every piece is an entry of the piece catalogue (the "pieces.*" tuning, PieceNames()): its
// template says where the appear event is keyed (the root, or the Model child with a
// LegAnimatorHelper relaying it), and the entry gives the cream field and the hazards, read when
// the piece is built. The root is named "Leg" and the entry's name ("LegLong", "LegStrips", ...).
// Hazards read without colour: a bump is a round, sore swelling; a slider a puck with a dark rim
// and two dark arrow tips that swings across the leg; a plaster a flat pale pad with a dark edge
// and a white centre. Each comes dressed with the first cream, skin and nail materials; the level
// generator re-dresses it. Depends on the shaving components, physics, render and anim.
#pragma once

#include <memory>
#include <vector>

#include "game/tuning/tuning.h"
#include "platform/core/scene.h"
#include "platform/render/mesh.h"

namespace game {

// The piece of catalogue slot `slot` (0 <= slot < kPieceEntries), as the tuning has it now.
eng::GameObject* LegPieceTemplate(eng::Scene& scene, int slot);
// The three pieces of the first days, by their entries "long", "strips" and "wide".
eng::GameObject* LegLongTemplate(eng::Scene& scene);
eng::GameObject* LegStripsTemplate(eng::Scene& scene);
eng::GameObject* LegWideTemplate(eng::Scene& scene);
// One template per catalogue entry, in slot order.
const std::vector<eng::Template>& LegTemplates();

// Piece layout, in the piece's frame.
inline constexpr float kLegEndZ = 7.1f;     // centre of the end trigger (0.6 deep)
inline constexpr float kLegPassedZ = 9.4f;  // centre of the root trigger
inline constexpr float kLegPieceLength = 10.f;

}  // namespace game
