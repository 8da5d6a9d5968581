// RenderSettings: the scene-wide lighting every lit shader uses: one directional light and a
// sky/ground ambient. Process-wide; scenes set it when they are built.
#pragma once

#include "platform/core/math.h"

namespace eng {

struct RenderSettings {
  Vec3 lightDirection = glm::normalize(Vec3(0.35f, -0.8f, 0.45f));  // the way the light travels
  Color lightColor{0.9f, 0.87f, 0.82f, 1.f};
  Color ambientSky{0.42f, 0.46f, 0.54f, 1.f};
  Color ambientGround{0.24f, 0.22f, 0.2f, 1.f};

  static RenderSettings& Get();
};

}  // namespace eng
