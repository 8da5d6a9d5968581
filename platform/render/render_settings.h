// RenderSettings: the scene-wide lighting every lit shader uses: one directional light and a
// sky/ground ambient. Process-wide; scenes set it when they are built.
#pragma once

#include "platform/core/math.h"

namespace eng {

struct RenderSettings {
  Vec3 lightDirection = glm::normalize(Vec3(0.35f, -0.8f, 0.45f));  // the way the light travels
  Color lightColor{1.f, 0.97f, 0.92f, 1.f};
  Color ambientSky{0.55f, 0.6f, 0.7f, 1.f};
  Color ambientGround{0.3f, 0.27f, 0.25f, 1.f};

  static RenderSettings& Get();
};

}  // namespace eng
