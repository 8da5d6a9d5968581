// CreamShadow: the soft contact shadow a leg's cream lays on the skin round it. The field's live
// balls (as its CreamManager uploads them) are split along the leg into a few stretches; each
// stretch drives one BlobShadow sphere over the balls' middle, as wide as they spread, so the
// shadow follows the cream as the razor clears it and is gone where none is left. Reads the
// upload arrays only; the per-frame work allocates nothing. Depends on CreamManager and
// platform/render's BlobShadow.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class BlobShadow;
}

namespace game {

class CreamManager;

class CreamShadow : public eng::Component {
 public:
  static constexpr int kStretches = 3;
  eng::Ref<CreamManager> cream;
  std::array<eng::BlobShadow*, kStretches> shadows{};  // set in the scene, on child objects
  float strength = 0.5f;

  void Update();
};

}  // namespace game
