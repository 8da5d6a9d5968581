/*
 * Switches off contacts between the two ball layers, and between hairs and every layer but the
 * razor's, hairs themselves included.
 */
#include "game/scenes/cream_layers.h"

#include "game/scenes/razor_template.h"
#include "platform/physics/physics.h"

namespace game {

void ConfigureCreamPhysicsLayers() {
  using namespace eng;
  Physics::IgnoreLayerCollision(kBallLayerA, kBallLayerB, true);
  for (int layer = 0; layer < Physics::kLayerCount; ++layer)
    Physics::IgnoreLayerCollision(kHairLayer, layer, layer != kRazorLayer);
}

}  // namespace game
