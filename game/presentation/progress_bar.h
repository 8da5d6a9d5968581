// ProgressBar: a bar that fills from the left: its fill image's width is a fraction of the
// track's, set at once or run toward over a time (in its own frame update, so a change of the
// level bar mid-play allocates nothing). The level bar during play and the unlock bar of the win
// panel are ProgressBars. Depends on platform/ui (RectTransform).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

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
  // Where the bar is heading (where it is, once there).
  float fraction() const { return target_; }
  float shown() const { return shown_; }

  void Update();

 private:
  void Draw();
  float shown_ = 0.f, target_ = 0.f, rate_ = 0.f;  // rate: fraction per second
};

}  // namespace game
