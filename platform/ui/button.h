// Button: a pressable UI element. It fires onClick when the primary pointer is pressed over it
// and released over it again, both times with the button as the topmost element under the
// pointer, while it is interactable (a button made non-interactable between press and release
// does not fire). It is hit through a Graphic on its own object or on a child (the topmost
// raycast target under the pointer, looked up through its parents). It tints its target graphic
// (by default the Graphic on its own object) while pressed or non-interactable. Every button is a
// touch target of at least kMinTouchPoints square (ui_metrics.h): when enabled it raises its
// RectTransform's minimum size to that, whatever size its layout asks for.
// Depends on core; the UI system (ui_system.h) feeds it the pointer.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class Graphic;

class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;

  Color normalColor{1.f, 1.f, 1.f, 1.f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // The graphic that shows the button's state; null: the Graphic on the button's object.
  Ref<Graphic> targetGraphic;

  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  // Fires onClick as a completed press would (when interactable).
  void Click();
  // Sets the target graphic's tint for the state; the UI system calls it every frame.
  void UpdateTint(bool pressed);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;  // a disabled one is listed too
};

}  // namespace eng
