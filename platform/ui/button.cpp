/*
 * Gates a button's clicks on its interactable state, which also picks its tint, and calls
 * ElementsChanged on enable, disable and destroy.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_metrics.h"
#include "platform/ui/ui_system.h"

namespace eng {

void Button::Click() {
  if (IsInteractable()) onClick.Raise();
}

void Button::UpdateTint(bool pressed) {
  Graphic* g = targetGraphic.get();
  if (!g) g = GetComponent<Graphic>();
  if (!g) return;
  // Non-interactable wins over pressed, so a button disabled mid-press shows disabledColor.
  g->tint = !IsInteractable() ? disabledColor : pressed ? pressedColor : normalColor;
}

void Button::OnEnable() {
  if (auto* rt = GetComponent<RectTransform>()) {
    const Vec2 m = rt->minimumPoints();
    // Each axis is raised separately and never lowered.
    rt->SetMinimumPoints(Vec2(std::max(m.x, kMinTouchPoints), std::max(m.y, kMinTouchPoints)));
  }
  UiSystem::ElementsChanged();
}
void Button::OnDisable() { UiSystem::ElementsChanged(); }
void Button::OnDestroy() { UiSystem::ElementsChanged(); }

}  // namespace eng
