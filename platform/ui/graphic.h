// Graphic: the base of drawn UI elements (Image, Text). A colour that multiplies the element's
// pixels (tweenable like any Color field), a tint that a Button on the element sets for its
// pressed and disabled looks, and whether the element catches the pointer (raycastTarget).
// Needs a RectTransform on the same object; one is added if missing.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class RectTransform;
class UiGeometry;

class Graphic : public Component {
 public:
  Color color{1.f, 1.f, 1.f, 1.f};
  bool raycastTarget = true;
  Color tint{1.f, 1.f, 1.f, 1.f};

  RectTransform& rectTransform() const;
  Color drawColor() const { return color * tint; }
  // Adds this element's quads, mapped to screen pixels.
  virtual void Populate(UiGeometry& out) const = 0;

 protected:
  void Awake() override { rectTransform(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  mutable Ref<RectTransform> rect_;
};

}  // namespace eng
