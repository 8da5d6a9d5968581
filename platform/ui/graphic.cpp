#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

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

}  // namespace eng
