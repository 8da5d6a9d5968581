// RectTransform: the layout of a UI element inside its parent's rectangle. Anchors (fractions of
// the parent's rectangle), a pivot (a fraction of the element's own rectangle), an anchored
// position (the pivot's offset from the anchor point, in the parent's layout units) and a size
// delta (the size beyond the anchors' span; the size itself when both anchors coincide).
//
// The element's Transform holds the truth: the anchored position is read from and written to its
// local position, so position, rotation and scale tweens on the Transform work unchanged. When the
// parent's rectangle, the anchors or the pivot change, the local position moves so that the
// anchored position stays. Under a Canvas, world positions are screen pixels. A minimum size in
// points (ui_metrics.h) keeps the element at least that large on any screen: its size is the
// larger of the anchors' and size delta's and the minimum turned into layout units.
// Depends on core only.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

struct Rect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;  // (x, y) is the minimum corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 a);
  void SetAnchorMax(Vec2 a);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 p);
  void SetSizeDelta(Vec2 s) { sizeDelta_ = s; }
  Vec2 minimumPoints() const { return minimumPoints_; }
  void SetMinimumPoints(Vec2 points) { minimumPoints_ = points; }

  Vec2 anchoredPosition();
  Vec3 anchoredPosition3D();  // z is the local z
  void SetAnchoredPosition(Vec2 p);

  // The element's size and its rectangle in its own local frame (the pivot at the origin).
  Vec2 size() const;
  Rect rect() const;
  // The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  // Whether a screen point (pixels) falls inside the rectangle as drawn (rotation and scale
  // included). An element scaled to zero contains nothing.
  bool ContainsScreenPoint(Vec2 pixels) const;

  // Moves the local position after a change of the parent's rectangle so that the anchored
  // position stays. The UI system runs this every frame; the accessors above run it too. True
  // when the element is new or has another parent since the last run.
  bool Sync();

  // The parent's RectTransform, or null.
  RectTransform* parentRect() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;  // a disabled one is listed too

 private:
  Vec2 AnchorReference() const;

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 sizeDelta_{100.f};
  Vec2 minimumPoints_{0.f};
  Vec2 appliedReference_{0.f};
  InstanceId appliedParent_ = 0;
  bool synced_ = false;
};

class GameObject;
class Scene;
class Transform;

// Creates an object with a RectTransform under `parent` (the parent should be a UI element or a
// Canvas's object), anchored at the parent's centre with the given size.
RectTransform* CreateUiObject(Scene& scene, std::string name, Transform* parent,
                              Vec2 size = Vec2(100.f));

}  // namespace eng
