// RazorPaint: the colours of one razor's materials (handle, grip and rings, head, aloe strip,
// foam) and a look to put on them. A look is plain scene data: colours and, for a patterned
// handle, the handle's texture (the handle's colour then tints it). The razor template adds one
// to every razor with its own materials; a shop's choice is applied through Apply. Depends on
// platform/render (materials, textures).
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {
class Material;
class Texture2D;
}  // namespace eng

namespace game {

struct RazorLook {
  eng::Color handle, grip, head, strip, foam;
  std::shared_ptr<eng::Texture2D> handlePattern;  // null: a plain handle
};

class RazorPaint : public eng::Component {
 public:
  // Set by the template: this razor's own materials.
  std::shared_ptr<eng::Material> handle, grip, head, strip, foam;

  void Apply(const RazorLook& look);
};

}  // namespace game
