#include "platform/ui/row_layout.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"

namespace eng {

void RowLayout::Arrange() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  const Rect area = self->rect();
  float x = area.x + padding;
  const float top = area.y + area.height;
  Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i) {
    Transform* child = t.GetChild(i);
    if (!child || !child->gameObject().activeSelf()) continue;
    auto* rt = child->gameObject().GetComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->rect();  // in the child's own frame: the pivot at the origin
    // The child's pivot goes where its rectangle's top-left corner lands at (x, top).
    const Vec3 lp = child->localPosition();
    child->SetLocalPosition(Vec3(x - r.x, top - (r.y + r.height), lp.z));
    x += r.width + spacing;
  }
}

}  // namespace eng
