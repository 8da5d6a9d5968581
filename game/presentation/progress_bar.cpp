/*
 * Steps a shown fraction toward a target at a constant rate and writes it to the fill's width,
 * leaving its height alone.
 */
#include "game/presentation/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace game {

void ProgressBar::Draw() {
  if (eng::RectTransform* rt = fill.get())
    rt->SetSizeDelta(eng::Vec2(width * shown_, rt->sizeDelta().y));
}

void ProgressBar::FillNow(float fraction) {
  target_ = shown_ = std::clamp(fraction, 0.f, 1.f);
  rate_ = 0.f;
  Draw();
}

void ProgressBar::Fill(float fraction, float seconds) {
  target_ = std::clamp(fraction, 0.f, 1.f);
  if (seconds <= 0.f) {
    FillNow(target_);
    return;
  }
  // The rate spreads the distance left over the time: from 0.2 to 0.8 in 2 seconds is 0.3 per
  // second.
  rate_ = std::abs(target_ - shown_) / seconds;
}

void ProgressBar::Update() {
  if (shown_ == target_) return;
  const float step = rate_ * eng::Time::deltaTime();
  shown_ = shown_ < target_ ? std::min(shown_ + step, target_) : std::max(shown_ - step, target_);
  Draw();
}

}  // namespace game
