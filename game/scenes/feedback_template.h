// The level's feedback as scene data: the two shared fog materials and the fog planes that show
// them behind the play (children of the camera, so they stay on the horizon as it follows), the
// FogController, and the overlay with the reaction pop-ups, the hazard warning message and the
// ReactionsManager that pops them. Any scene that plays legs builds both.
#pragma once

#include <memory>

#include "platform/core/math.h"

namespace eng {
class Camera;
class Material;
class Scene;
}  // namespace eng

namespace game {

class FogController;
class ReactionsManager;

// The background and fog colours and the bands' distances are the "look.*" tuning values.

// The shared fog assets (made once per process, like the materials of an asset library).
const std::shared_ptr<eng::Material>& FogSimpleMaterial();
const std::shared_ptr<eng::Material>& FogRainbowMaterial();

// Fog planes under `camera` and the controller that fades them.
FogController* CreateFog(eng::Scene& scene, eng::Camera& camera);

// The overlay canvas with three positive and three negative pop-ups and the warning message,
// all hidden at zero scale, and the ReactionsManager that pops them and switches `fog` (may be
// null) with each reaction.
ReactionsManager* CreateReactions(eng::Scene& scene, FogController* fog);

}  // namespace game
