// ProgressBar: a bar that fills from the left: its fill image's width is a fraction of the
// track's, set at once or tweened. The level bar during play and the unlock bar of the win panel
// are ProgressBars. Depends on platform/ui (RectTransform tweens).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace eng {
class RectTransform;
}

namespace game {

class ProgressBar : public eng::Component {
 public:
  // Scene values: the fill (anchored at the track's left edge) and its full width.
  eng::Ref<eng::RectTransform> fill;
  float width = 100.f;

  // Clamped to [0, 1].
  void FillNow(float fraction);
  void Fill(float fraction, float seconds);
  float fraction() const { return fraction_; }

 private:
  eng::Tween tween_;
  float fraction_ = 0.f;
};

}  // namespace game
