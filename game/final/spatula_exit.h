// SpatulaExit: once the final stage has opened its peel (LegFinal::peel), the spatula, parked
// where its slide ended, carries on out of the camera's view, so the peel and the win panel are
// seen without it. It moves once per stage and never touches the slide itself. Depends on
// LegFinal and platform/tween.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace game {

class LegFinal;

class SpatulaExit : public eng::Component {
 public:
  eng::Ref<LegFinal> stage;
  eng::Vec3 offset{7.f, 0.5f, 0.f};  // world units beyond the slide's end
  float delay = 0.2f;                // after the peel opens
  float seconds = 0.7f;

  void Update();

 private:
  bool gone_ = false;
};

}  // namespace game
