/*
 * Works out a UI element's size from its parent's, level by level up the tree, and keeps its
 * offset from the anchor point steady while that point moves. Sizes are computed afresh on each
 * call; only the last applied reference point and parent are stored. Sync compares these with the
 * present state and shifts the local position by the difference, so the position accessors and the
 * anchor and pivot setters run it before relying on the stored reference.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_metrics.h"
#include "platform/ui/ui_system.h"

namespace eng {

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// With no RectTransform on the immediate parent, the anchors add nothing and the size delta is the
// whole size. Otherwise, a parent 800 wide with anchors 0.25 to 0.75 and a delta of 20 gives 420.
Vec2 RectTransform::size() const {
  const RectTransform* p = parentRect();
  Vec2 parentSize = p ? p->size() : Vec2(0.f);
  Vec2 s = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
  if (minimumPoints_.x > 0.f || minimumPoints_.y > 0.f) {
    const float unitsPerPoint = PointsToUnits(1.f, transform());
    s.x = std::max(s.x, minimumPoints_.x * unitsPerPoint);
    s.y = std::max(s.y, minimumPoints_.y * unitsPerPoint);
  }
  return s;
}

Rect RectTransform::rect() const {
  Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  const RectTransform* p = parentRect();
  if (!p) return Vec2(0.f);
  Rect r = p->rect();
  Vec2 lo = r.min() + anchorMin_ * r.size();
  Vec2 hi = r.min() + anchorMax_ * r.size();
  // The pivot picks the point between the anchors: for a parent spanning -100 to 100, anchors 0
  // and 1 and pivot 0.25 give -50.
  return lo + (hi - lo) * pivot_;
}

bool RectTransform::Sync() {
  Transform* p = transform().parent();
  InstanceId parent = p ? p->gameObject().GetInstanceID() : 0;
  Vec2 ref = AnchorReference();
  if (!synced_ || parent != appliedParent_) {
    // A new element or a new parent: the local position is taken as it stands.
    synced_ = true;
    appliedParent_ = parent;
    appliedReference_ = ref;
    return true;
  }
  if (ref != appliedReference_) {
    Vec3 lp = transform().localPosition();
    // Adding only the difference keeps offsets written straight to the Transform: when the
    // reference goes from -50 to -80, a local x of -40 becomes -70, still 10 from it.
    lp.x += ref.x - appliedReference_.x;
    lp.y += ref.y - appliedReference_.y;
    transform().SetLocalPosition(lp);
    appliedReference_ = ref;
  }
  return false;
}

void RectTransform::OnEnable() { UiSystem::ElementsChanged(); }
void RectTransform::OnDisable() { UiSystem::ElementsChanged(); }
void RectTransform::OnDestroy() { UiSystem::ElementsChanged(); }
void RectTransform::OnTransformParentChanged() { UiSystem::ElementsChanged(); }

Vec2 RectTransform::anchoredPosition() {
  Sync();
  Vec3 lp = transform().localPosition();
  return Vec2(lp.x, lp.y) - appliedReference_;
}

Vec3 RectTransform::anchoredPosition3D() {
  Vec2 a = anchoredPosition();
  return Vec3(a, transform().localPosition().z);
}

void RectTransform::SetAnchoredPosition(Vec2 a) {
  Sync();
  Vec3 lp = transform().localPosition();
  transform().SetLocalPosition(Vec3(appliedReference_ + a, lp.z));
}

void RectTransform::SetAnchorMin(Vec2 a) {
  // This first Sync records the reference under the old anchors; without it, an element not yet
  // synced would adopt the new one and not move.
  Sync();
  anchorMin_ = a;
  Sync();
}

void RectTransform::SetAnchorMax(Vec2 a) {
  Sync();
  anchorMax_ = a;
  Sync();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  Sync();
}

void RectTransform::SetPivot(Vec2 p) {
  Sync();
  pivot_ = p;
  Sync();
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  Rect r = rect();
  const Transform& t = transform();
  out[0] = t.TransformPoint(Vec3(r.x, r.y, 0.f));
  out[1] = t.TransformPoint(Vec3(r.x, r.y + r.height, 0.f));
  out[2] = t.TransformPoint(Vec3(r.x + r.width, r.y + r.height, 0.f));
  out[3] = t.TransformPoint(Vec3(r.x + r.width, r.y, 0.f));
}

bool RectTransform::ContainsScreenPoint(Vec2 pixels) const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  // A scale near zero has no usable inverse.
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
  // Screen points lie in the canvas plane; take the element's own depth so the inverse maps the
  // point back onto its rectangle.
  Vec3 local = t.InverseTransformPoint(Vec3(pixels, t.position().z));
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  return rect().Contains(Vec2(local.x, local.y));
}

RectTransform* CreateUiObject(Scene& scene, std::string name, Transform* parent, Vec2 size) {
  GameObject* go = scene.CreateObject(std::move(name), parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(Vec2(0.f));
  return rt;
}

}  // namespace eng
