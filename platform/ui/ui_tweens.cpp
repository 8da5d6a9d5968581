/*
 * Builds each tween from a getter and a setter holding a plain pointer to the component, which
 * does not keep it alive. Rectangle values go through the component's setters, while colour and
 * alpha are written straight to its field.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace eng {

Tween DOSizeDelta(RectTransform& rt, Vec2 end, float duration) {
  RectTransform* p = &rt;
  return To([p] { return p->sizeDelta(); }, [p](Vec2 v) { p->SetSizeDelta(v); }, end, duration)
      .SetTarget(p);
}

Tween DOAnchorPos(RectTransform& rt, Vec2 end, float duration) {
  RectTransform* p = &rt;
  return To([p] { return p->anchoredPosition(); }, [p](Vec2 v) { p->SetAnchoredPosition(v); }, end,
            duration)
      .SetTarget(p);
}

Tween DOColor(Graphic& g, Color end, float duration) {
  Graphic* p = &g;
  return To([p] { return p->color; }, [p](Vec4 c) { p->color = c; }, end, duration).SetTarget(p);
}

// Writes alpha alone, so changes made meanwhile to red, green and blue survive.
Tween DOFade(Graphic& g, float alpha, float duration) {
  Graphic* p = &g;
  return To([p] { return p->color.a; }, [p](float a) { p->color.a = a; }, alpha, duration)
      .SetTarget(p);
}

}  // namespace eng
