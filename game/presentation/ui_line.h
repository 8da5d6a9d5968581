// UILine: a decorative UI bar that breathes: its width stretches to a short width it drew, then
// loops between a long and a short width (both drawn once, with the loop's two durations) until
// Close() shrinks it to zero width. Its height never changes. Depends on platform/tween and the
// UI's RectTransform tweens.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace eng {
class RectTransform;
}

namespace game {

class UILine : public eng::Component {
 public:
  float minWidth = 40.f;  // layout units
  float maxWidth = 300.f;
  eng::Sequence sequence;  // the breathing loop, built when the first stretch ends
  eng::Ref<eng::RectTransform> rt;
  float initialHeight = 0.f;

  static constexpr float kCloseSeconds = 1.f;

  // Ends the breathing (and a first stretch still running) and shrinks the bar to zero width
  // with an overshoot.
  void Close();

 protected:
  void Start() override;

 private:
  void Breathe(float longWidth, float shortWidth);
};

}  // namespace game
