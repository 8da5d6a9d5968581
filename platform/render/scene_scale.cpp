/*
 * Computes the size the scene is drawn at and adjusts its scale from frame times. SceneSizeFor is
 * a pure function of window, budget and factor. The controller collects times in a ring, judges
 * their median once the ring is full, and moves between levels whose factor feeds the next size.
 */
#include "platform/render/scene_scale.h"

#include <algorithm>
#include <cmath>

namespace eng {

SceneSize SceneSizeFor(int windowWidth, int windowHeight, int64_t budgetPixels, float factor) {
  SceneSize s;
  if (windowWidth <= 0 || windowHeight <= 0) return s;
  const double pixels = static_cast<double>(windowWidth) * windowHeight;
  double scale = 1.0;
  // The square root turns a ratio of areas into a scale per side: 1170 x 2532 with a budget of
  // 1200000 gives about 0.636, hence 744 x 1611, or 1198584 pixels.
  if (budgetPixels > 0 && pixels > static_cast<double>(budgetPixels))
    scale = std::sqrt(static_cast<double>(budgetPixels) / pixels);
  scale *= std::clamp(static_cast<double>(factor), 0.01, 1.0);
  // Rounded down, so that the budget holds.
  s.width = std::clamp(static_cast<int>(windowWidth * scale), 1, windowWidth);
  s.height = std::clamp(static_cast<int>(windowHeight * scale), 1, windowHeight);
  s.scale = static_cast<float>(scale);
  return s;
}

void SceneScaleController::Reset() {
  count_ = next_ = level_ = fastFrames_ = 0;
  sinceUp_ = -1;
  upWait_ = kFirstUpWait;
}

float SceneScaleController::Median() const {
  // Sorts a copy, because nth_element would disturb the ring's order.
  std::array<float, kWindow> sorted = times_;
  const auto n = static_cast<size_t>(count_);
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                   sorted.begin() + static_cast<std::ptrdiff_t>(n));
  return sorted[n / 2];
}

void SceneScaleController::Change(int level) {
  level_ = std::clamp(level, 0, kLevels - 1);
  count_ = next_ = fastFrames_ = 0;
}

bool SceneScaleController::AddFrame(float ms) {
  // Written as a negation so that NaN is refused along with negative times.
  if (!(ms >= 0.f)) return false;  // not a time
  times_[static_cast<size_t>(next_)] = ms;
  next_ = (next_ + 1) % kWindow;
  count_ = std::min(count_ + 1, kWindow);
  if (sinceUp_ >= 0 && ++sinceUp_ > kProbeFrames) {
    // The last step up held: the next one may come sooner.
    sinceUp_ = -1;
    upWait_ = std::max(kFirstUpWait, upWait_ / 2);
  }
  if (count_ < kWindow) return false;
  const float median = Median();
  if (median > kSlowMs) {
    fastFrames_ = 0;
    if (level_ == kLevels - 1) return false;
    // Still within the probe period, so the wait doubles, for example from 180 to 360 frames.
    if (sinceUp_ >= 0) {  // the step up was too much: wait longer before the next try
      upWait_ = std::min(kMaxUpWait, upWait_ * 2);
      sinceUp_ = -1;
    }
    Change(level_ + 1);
    return true;
  }
  // A median between the two marks keeps the level but breaks the run of fast frames.
  fastFrames_ = median <= kFastMs ? fastFrames_ + 1 : 0;
  if (level_ > 0 && fastFrames_ >= upWait_) {
    Change(level_ - 1);
    sinceUp_ = 0;
    return true;
  }
  return false;
}

}  // namespace eng
