// Image: a UI rectangle filled with a sprite (a texture drawn from code, see sprites.h) or with
// plain colour, multiplied by `color`. Like every Graphic it catches the pointer while
// raycastTarget is on, even when fully transparent.
#pragma once

#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace eng {

class Image : public Graphic {
 public:
  Image() = default;
  explicit Image(std::shared_ptr<Texture2D> s, Color c = Color(1.f)) : sprite(std::move(s)) {
    color = c;
  }

  std::shared_ptr<Texture2D> sprite;  // null: plain colour
  bool preserveAspect = false;        // fit the sprite inside the rectangle, centred

  void Populate(UiGeometry& out) const override;
};

}  // namespace eng
