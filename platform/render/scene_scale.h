// The 3D scene's drawing size: a pixel budget that the scene is drawn within (then scaled up to
// the window; the UI draws at the window's own size), and the controller that lowers and raises
// the scene's scale from measured frame times (dynamic resolution). Plain logic, no GL: the
// RenderSystem (render_system.h) feeds it and applies what it decides.
#pragma once

#include <array>
#include <cstdint>

namespace eng {

// About 1.2 million pixels: a 1170 x 2532 phone draws its scene at 0.64, a 540 x 960 window at 1.
inline constexpr int64_t kDefaultScenePixels = 1200000;

struct SceneSize {
  int width = 0, height = 0;
  float scale = 1.f;  // of the window's size, per side
};

// The largest size with the window's aspect within `budgetPixels` (0 or less: no budget), times
// `factor` per side (the dynamic resolution's, 1 when fixed); never more than the window and never
// less than one pixel a side.
SceneSize SceneSizeFor(int windowWidth, int windowHeight, int64_t budgetPixels, float factor = 1.f);

// Steps the scene's scale factor (of the budget's scale) between 1 and kMinFactor in steps of
// kStep. It judges the median of the last kWindow frame times: over the slow mark (a missed 60 Hz
// frame) it steps down at once; at or under the fast mark for upWait frames it tries one step up.
// A step up that is undone within kProbeFrames doubles upWait (up to kMaxUpWait), so that a scale
// the machine cannot hold is not tried again and again; a step up that holds halves it again.
// After every change the window starts afresh. Allocates nothing.
class SceneScaleController {
 public:
  static constexpr float kTargetMs = 16.7f;  // one 60 Hz frame
  static constexpr float kSlowMs = 18.4f;    // the median over this: too slow
  static constexpr float kFastMs = 17.5f;    // the median at most this: keeping up
  static constexpr float kMinFactor = 0.5f;  // at most half of the budget's scale per side
  static constexpr float kStep = 0.1f;       // per side
  static constexpr int kLevels = 6;          // 1.0, 0.9, ... 0.5
  static constexpr int kWindow = 24;         // frames judged together
  static constexpr int kFirstUpWait = 180;   // 3 s at 60 Hz
  static constexpr int kMaxUpWait = 1920;    // 32 s
  static constexpr int kProbeFrames = 240;   // a step up undone this soon was a mistake

  // One drawn frame's time in milliseconds (the time since the previous drawn frame). True when
  // the factor changed.
  bool AddFrame(float ms);
  float factor() const { return 1.f - kStep * static_cast<float>(level_); }
  int level() const { return level_; }  // 0: the budget's scale
  int upWait() const { return upWait_; }
  void Reset();

 private:
  float Median() const;
  void Change(int level);

  std::array<float, kWindow> times_{};
  int count_ = 0, next_ = 0;
  int level_ = 0;
  int fastFrames_ = 0;  // judged fast in a row
  int sinceUp_ = -1;    // frames since the last step up; -1: none pending
  int upWait_ = kFirstUpWait;
};

}  // namespace eng
