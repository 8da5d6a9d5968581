// Canvas: the root of an overlay UI layer drawn over the 3D scene. Its object's world frame is
// the screen in pixels (origin bottom-left); its layout units are pixels divided by a scale
// factor that keeps the layout's proportions on any screen: the screen measured against a
// reference resolution by width, by height, or between the two (logarithmically, by
// matchWidthOrHeight: 0 width, 1 height), or (expand) by whichever keeps the whole reference
// rectangle on the screen, so a layout made inside it stays visible on any screen shape, with
// room to spare along one side. The canvas's RectTransform covers the screen's safe area (the
// screen less Screen::safeInsets(), which the scale is measured against too), so a layout keeps
// clear of a notch and a home bar; a layer that must cover the whole screen (a fade) sets
// `insideSafeArea` false.
// Place a Canvas on a root object; the UI system keeps its pose and size in step with the screen.
// Depends on core (Screen, Transform).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class RectTransform;
struct Rect;

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.f, 1920.f};
  float matchWidthOrHeight = 0.f;
  bool expand = false;   // fit the reference rectangle inside the screen instead of matching
  int sortingOrder = 0;  // canvases draw in ascending order; equal orders in creation order
  bool insideSafeArea = true;

  // Screen pixels per layout unit for the current screen size.
  float scaleFactor() const;
  // The screen rectangle the canvas covers, in pixels (origin bottom-left).
  Rect area() const;
  // Places the canvas over the screen; the UI system calls it each frame.
  void UpdateLayout();
  RectTransform& rectTransform() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  mutable Ref<RectTransform> rect_;
};

}  // namespace eng
