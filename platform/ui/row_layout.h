// RowLayout: places the active children of its element one after another, left to right, by
// their actual sizes (minimum sizes included): the first child's left edge at `padding` from
// the element's left edge, each next one `spacing` after the previous one's right edge, their
// top edges on the element's top edge. It runs every frame, so a row of controls grown to their
// minimum size on a small screen never overlaps. Depends on core and the rect transform.
#pragma once

#include "platform/core/component.h"

namespace eng {

class RowLayout : public Component {
 public:
  float padding = 0.f;  // layout units
  float spacing = 0.f;

  void Arrange();
  void Update() { Arrange(); }

 protected:
  void Start() override { Arrange(); }
};

}  // namespace eng
