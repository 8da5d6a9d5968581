// RenderSettings: the scene-wide lighting every lit shader uses: one directional light and a
// sky/ground ambient. Process-wide; scenes set it when they are built.
#pragma once

#include "platform/core/math.h"

namespace eng {

struct RenderSettings {
  Vec3 lightDirection = glm::normalize(Vec3(0.35f, -0.8f, 0.45f));  // the way the light travels
  // Light plus ambient stays below 1, so a white surface facing the light does not burn out.
  Color lightColor{0.68f, 0.66f, 0.62f, 1.f};
  Color ambientSky{0.36f, 0.38f, 0.44f, 1.f};
  Color ambientGround{0.22f, 0.2f, 0.19f, 1.f};

  static RenderSettings& Get();
};

}  // namespace eng
