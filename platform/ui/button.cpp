/*
 * Raises the click event and tints a graphic to match the button's state, and tells the UI system
 * when a button is enabled, disabled or destroyed.
 */
#include "platform/ui/button.h"

#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace eng {

void Button::Click() {
  if (IsInteractable()) onClick.Raise();
}

void Button::UpdateTint(bool pressed) {
  Graphic* g = targetGraphic.get();
  if (!g) g = GetComponent<Graphic>();
  if (!g) return;
  // Disabled wins over pressed, even while the pointer is held down.
  g->tint = !IsInteractable() ? disabledColor : pressed ? pressedColor : normalColor;
}

void Button::OnEnable() { UiSystem::ElementsChanged(); }
void Button::OnDisable() { UiSystem::ElementsChanged(); }
void Button::OnDestroy() { UiSystem::ElementsChanged(); }

}  // namespace eng
