// Tutorial: the on-screen gesture hints of the final waxing stage, on an overlay canvas (world
// coordinates are screen pixels). A hand slides again and again from a start point to an end
// point while a trail stretches behind it, and a swipe hint pulses; CloseTutorial hides both.
// World points are projected by the main camera; screen points are pixels from the bottom-left
// corner with z the depth in front of the camera. Depends on platform/tween, platform/ui (the
// trail's RectTransform) and platform/render (the camera's projection).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace eng {
class RectTransform;
class Transform;
}  // namespace eng

namespace game {

class Tutorial : public eng::Component {
 public:
  eng::Sequence sequence;   // the running slide loop
  eng::Sequence sequence2;  // the running pulse loop of the swipe hint
  // Scene values: the hand image, the trail (it grows along its local x from its pivot) and the
  // swipe hint. All three start hidden at zero scale.
  eng::Transform* tutorialHand = nullptr;
  eng::Ref<eng::RectTransform> tutorialTrail;
  eng::Transform* swipeIndication = nullptr;
  eng::Vec3 fromPos{0.f};  // screen start point of the most recent slide

  static constexpr float kTrailHeight = 50.f;  // layout units
  static constexpr float kSlideSeconds = 1.f;
  static constexpr float kReappearSeconds = 0.02f;

  // Hand from one world point to another.
  void Slide(eng::Vec3 from, eng::Vec3 to);
  // Hand coming `distance` pixels from `fromDirection` and ending on the world point `to`.
  void SlideTo(eng::Vec3 to, eng::Vec3 fromDirection, float distance);
  // Hand starting on the world point `from` and moving `distance` pixels along `toDirection`.
  void SlideFrom(eng::Vec3 from, eng::Vec3 toDirection, float distance);
  void ShowSwipeIndication();
  // Stops every hint and hides it.
  void CloseTutorial();

 private:
  // Starts the slide loop between two screen points. A loop already running is not stopped:
  // callers close the tutorial first.
  void ScreenSlide(eng::Vec3 from, eng::Vec3 to);
  static eng::Vec3 ToScreen(eng::Vec3 world);
};

}  // namespace game
