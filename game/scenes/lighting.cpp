/*
 * Copies the sun and ambient colours from the "look" tuning into the render settings, normalizing
 * the direction so its tuned length doesn't matter.
 */
#include "game/scenes/lighting.h"

#include "game/tuning/tuning.h"
#include "platform/render/render_settings.h"

namespace game {

void ApplyLighting() {
  const TuningValues::Look& look = Tuning().look;
  auto& light = eng::RenderSettings::Get();
  light.lightDirection = glm::normalize(look.lightDirection);
  light.lightColor = look.lightColor;
  light.ambientSky = look.ambientSky;
  light.ambientGround = look.ambientGround;
}

}  // namespace game
