#include "platform/ui/ui_metrics.h"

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
  return points * Screen::pointScale() / PixelsPerUnit(element);
}

}  // namespace eng
