// AutoWaxer: the scripted player's finger on the final waxing stage, for --autoplay runs and
// tests. While the scene's LegFinal is spreading it presses low on the screen, drags up until
// the wax covers the far end, then down until it covers the near end; once the peel stage is
// open it swipes up once. Everything goes through a ScriptedInput backend, the path a finger
// takes; it never touches the stage directly. Runs before the input is latched. Depends on io
// (ScriptedInput), render (SkinnedMeshRenderer weights) and LegFinal.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace eng {
class ScriptedInput;
}  // namespace eng

namespace game {

class AutoWaxer : public eng::EngineSystem {
 public:
  // Where the finger goes down, and how far up or down it drags (pixels).
  eng::Vec2 pressAt{270.f, 420.f};
  float dragPixels = 220.f;
  // The peel swipe: at least this many pixels and this share of the screen height, so it is
  // twice the stage's threshold (a share of the height) on a screen of any size.
  float swipePixels = 300.f;
  static constexpr float kSwipeShare = 0.2f;
  // The swipe's length on a screen `height` pixels tall.
  float SwipeLength(int height) const;

  // The backend the finger goes through; not owned. Without one nothing happens.
  void Use(eng::ScriptedInput* script) { script_ = script; }
  bool held() const { return held_; }

  void Run(eng::Stage stage, float dt) override;
  int order() const override { return -2002; }  // before the input system latches the frame

 private:
  void Hold(eng::Vec2 at);
  void Release();

  eng::ScriptedInput* script_ = nullptr;
  bool held_ = false;
  int swipeFrame_ = 0;  // frames since the peel swipe's press
};

}  // namespace game
