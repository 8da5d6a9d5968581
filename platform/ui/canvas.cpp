/*
 * Fits a canvas's RectTransform to the screen. UpdateLayout takes the pixel rectangle from area(),
 * divides it by scaleFactor() to get the size in layout units, and puts that factor back as the
 * transform's scale.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {

Rect Canvas::area() const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (!insideSafeArea) return {0.f, 0.f, w, h};
  const ScreenInsets in = Screen::safeInsets();
  // Insets that would leave less than half the screen are a mistake of the page: ignored.
  if (in.left + in.right > w * 0.5f || in.top + in.bottom > h * 0.5f) return {0.f, 0.f, w, h};
  return {in.left, in.bottom, w - in.left - in.right, h - in.top - in.bottom};
}

float Canvas::scaleFactor() const {
  const Rect a = area();
  const float w = a.width, h = a.height;
  // Written as a negated comparison so that NaN, like zero or a negative size, gives a scale of 1.
  if (!(referenceResolution.x > 0.f) || !(referenceResolution.y > 0.f)) return 1.f;
  if (expand) return std::min(w / referenceResolution.x, h / referenceResolution.y);
  const float m = Clamp01(matchWidthOrHeight);
  const float lw = std::log2(w / referenceResolution.x);
  const float lh = std::log2(h / referenceResolution.y);
  // Blends in log space, so doubling one axis and halving the other cancel out at 0.5. With a
  // 1080x1920 reference and a 2160x1920 area, lw is 1 and lh is 0, giving 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

RectTransform& Canvas::rectTransform() const {
  RectTransform* rt = rect_.get();
  if (!rt) {
    rt = gameObject().GetComponent<RectTransform>();
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    rect_ = rt;
  }
  return *rt;
}

void Canvas::UpdateLayout() {
  const Rect a = area();
  const float w = a.width, h = a.height;
  const float s = scaleFactor();
  RectTransform& rt = rectTransform();
  rt.SetAnchors(Vec2(0.5f), Vec2(0.5f));
  rt.SetPivot(Vec2(0.5f));
  // Dividing by s here and scaling by s below makes the rectangle cover exactly w by h pixels.
  rt.SetSizeDelta(Vec2(w / s, h / s));
  Transform& t = transform();
  t.SetPosition(Vec3(a.x + w * 0.5f, a.y + h * 0.5f, 0.f));
  t.SetRotation(Identity());
  t.SetLocalScale(Vec3(s));
}

void Canvas::Awake() { UpdateLayout(); }

void Canvas::OnEnable() {
  if (Engine* e = Engine::Current()) e->System<UiSystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
  if (Engine* e = Engine::Current())
    if (UiSystem* s = e->FindSystem<UiSystem>()) s->RemoveCanvas(this);
}

}  // namespace eng
