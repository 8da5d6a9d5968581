/*
 * Finds or adds the element's RectTransform on first use and caches it, and tells the UI system
 * when a graphic is enabled, disabled or destroyed.
 */
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {

RectTransform& Graphic::rectTransform() const {
  RectTransform* rt = rect_.get();
  if (!rt) {
    rt = gameObject().GetComponent<RectTransform>();
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    rect_ = rt;
  }
  return *rt;
}

void Graphic::OnEnable() { UiSystem::ElementsChanged(); }
void Graphic::OnDisable() { UiSystem::ElementsChanged(); }
void Graphic::OnDestroy() { UiSystem::ElementsChanged(); }

}  // namespace eng
