#include "platform/ui/ui_metrics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"

namespace eng {

float PixelsPerUnit(const Transform& element) {
  for (const Transform* t = &element; t; t = t->parent())
    if (const auto* c = t->gameObject().GetComponent<Canvas>()) {
      const float s = c->scaleFactor();
      return s > 0.f ? s : 1.f;
    }
  return 1.f;
}

float PointsToUnits(float points, const Transform& element) {
  const float canvas = PixelsPerUnit(element);
  // The element's scale relative to its canvas: 1 at rest, under 1 in a rest pose or a tween.
  const float relative = std::fabs(element.lossyScale().y) / canvas;
  const float madeUp = std::clamp(relative, kLeastMadeUpScale, 1.f);
  return points * Screen::pointScale() / (canvas * madeUp);
}

}  // namespace eng
