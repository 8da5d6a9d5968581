#include "platform/ui/ui_geometry.h"

namespace eng {

void UiGeometry::AddQuad(const Mat4& toScreen, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
                         Color color, const std::shared_ptr<Texture2D>& texture) {
  if (color.a <= 0.f) return;
  auto at = [&](float x, float y) {
    Vec4 p = toScreen * Vec4(x, y, 0.f, 1.f);
    return Vec2(p.x, p.y);
  };
  const UiVertex bl{at(min.x, min.y), {uvMin.x, uvMin.y}, color};
  const UiVertex tl{at(min.x, max.y), {uvMin.x, uvMax.y}, color};
  const UiVertex tr{at(max.x, max.y), {uvMax.x, uvMax.y}, color};
  const UiVertex br{at(max.x, min.y), {uvMax.x, uvMin.y}, color};
  // An element scaled to nothing (most of the hidden ones) covers no pixel: no triangles, and no
  // batch of its own between the visible ones.
  const Vec2 u = tl.position - bl.position, v = br.position - bl.position;
  if (u.x * v.y - u.y * v.x == 0.f) return;
  if (batches_.empty() || batches_.back().texture.get() != texture.get())
    batches_.push_back({texture, static_cast<uint32_t>(vertices_.size()), 0});
  for (const UiVertex* v : {&bl, &tl, &tr, &bl, &tr, &br}) vertices_.push_back(*v);
  batches_.back().count += 6;
}

}  // namespace eng
