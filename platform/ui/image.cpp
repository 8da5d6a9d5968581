/*
 * Emits one quad for the element's rectangle, shrunk to the sprite's proportions on request.
 */
#include "platform/ui/image.h"

#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_geometry.h"

namespace eng {

void Image::Populate(UiGeometry& out) const {
  Rect r = rectTransform().rect();
  Vec2 lo = r.min(), hi = r.max();
  // An empty rectangle skips the fit, which would divide by its height.
  if (preserveAspect && sprite && r.width > 0.f && r.height > 0.f) {
    const float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
    // A 200x100 rectangle with a square sprite is too wide, so the height decides and the quad is
    // 100x100.
    Vec2 size = r.width / r.height > aspect ? Vec2(r.height * aspect, r.height)
                                            : Vec2(r.width, r.width / aspect);
    lo = r.center() - size * 0.5f;
    hi = r.center() + size * 0.5f;
  }
  out.AddQuad(transform().localToWorldMatrix(), lo, hi, Vec2(0.f), Vec2(1.f), drawColor(),
              sprite ? sprite : Sprites::White());
}

}  // namespace eng
