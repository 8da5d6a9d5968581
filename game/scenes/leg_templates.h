// The leg pieces as scene data. Each template builds a piece whose root (at the piece's position)
// carries Leg and a trigger across the far end for the "LegDestroyer" collider; below it: "Model"
// (the leg's skinned mesh, slots skin / shorts / nails, and the appear and "Ouch" animations;
// its child "Shadow" is the soft shadow under the leg),
// "Surface" (the leg's triangles as a collider on layer 11), "CreamManager" (the cream renderer
// and the field's upkeep), "CreamGenerator" (lays out the balls, hairs and fence when the piece is
// created), "LegEnd" (the end trigger at the ankle) and hazards ("Obstacle" triggers with a red
// bump) where the template has them. The razor runs along x = 0; every field is centred on it.
//
// Templates: "LegLong" (one long strip; appear event keyed on the root), "LegStrips" (two strips
// with a hazard in the gap; the appear event is keyed on the Model child and relayed by its
// LegAnimatorHelper) and "LegWide" (a wider, shorter strip with a hazard beyond it). Each comes
// dressed with the first cream, skin and nail materials; the level generator re-dresses it.
// Depends on the shaving components, physics, render and anim.
#pragma once

#include <vector>

#include "platform/core/scene.h"

namespace game {

class CreamGenerator;

struct LegFieldValues {
  const char* name;
  int xSize, zSize, strips;
  float separation, diameter, hairProbability;
  float startZ;  // first row, in the piece's frame
};

// The scene values of the three fields, in template order, as the tuning has them now.
const std::vector<LegFieldValues>& LegFields();

eng::GameObject* LegLongTemplate(eng::Scene& scene);
eng::GameObject* LegStripsTemplate(eng::Scene& scene);
eng::GameObject* LegWideTemplate(eng::Scene& scene);
// All leg templates, for the level generator's legPrefabs.
const std::vector<eng::Template>& LegTemplates();

// Piece layout, in the piece's frame.
inline constexpr float kLegEndZ = 7.1f;     // centre of the end trigger (0.6 deep)
inline constexpr float kLegPassedZ = 9.4f;  // centre of the root trigger
inline constexpr float kLegPieceLength = 10.f;

}  // namespace game
