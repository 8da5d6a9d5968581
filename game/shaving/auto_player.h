// AutoPlayer: a scripted player for --autoplay runs and end-to-end tests. Each frame, before the
// input is latched, it looks at the scene around the razor and holds or releases the primary
// pointer through a ScriptedInput backend, the same input path a finger takes: it presses while
// cream (balls, or hairs still standing) lies just ahead of the razor and lifts over gaps and
// hazards. It never touches the razor
// or the cream directly. Depends on io (ScriptedInput), physics (collider bounds) and the
// shaving components it looks at (Razor, Obstacle).
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace eng {
class Scene;
class ScriptedInput;
}  // namespace eng

namespace game {

class AutoPlayer : public eng::EngineSystem {
 public:
  // How far ahead of the razor body cream makes it press (the press takes 0.2 s to land and
  // the foam fills only if the razor is down when it crosses a field's fence), how far behind
  // cream still counts, and the half-width of the razor's lane.
  float pressAhead = 3.f;
  float creamBehind = 0.2f;
  // A hazard this far ahead (or not yet this far behind) keeps the razor lifted: the head needs
  // about 0.3 s to rise clear, while the body travels on.
  float hazardAhead = 1.8f;
  float hazardBehind = 0.3f;
  float laneHalfWidth = 0.7f;
  // Where on the screen the finger rests (pixels); only its button state matters to the game.
  eng::Vec2 pointer{270.f, 480.f};

  // The backend the player presses through; not owned. Without one the player does nothing.
  void Use(eng::ScriptedInput* script) { script_ = script; }
  bool held() const { return held_; }

  // Whether the player wants the razor pressed now: cream ahead in the razor's lane and no
  // hazard close by. False when the scene has no active razor.
  bool WantsPress(const eng::Scene& scene) const;

  void Run(eng::Stage stage, float dt) override;
  int order() const override { return -2000; }  // before the input system latches the frame

 private:
  eng::ScriptedInput* script_ = nullptr;
  bool held_ = false;
};

}  // namespace game
