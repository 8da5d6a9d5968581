// AutoStarter: the scripted player's finger on the level's buttons, for --autoplay runs and tests.
// Once a level scene has been shown for `delay` seconds, it taps the middle of the main screen's
// tap-to-play button through a ScriptedInput backend, the same path a finger takes; once the win
// panel's collect button has grown in, it taps that. A button still waiting a second after a tap
// is tapped again. At a start screen where the razor shop is open for business and the balance
// pays for a skin not owned yet, it first opens the shop, taps the cheapest such skin (which buys
// and wears it) and taps done, one tap a second. Runs before the input is latched. The main screen
// and the win panel are looked up once per scene, not every frame. Depends on io (ScriptedInput),
// ui (Button, RectTransform), UIManager and WinPanel.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class Scene;
class ScriptedInput;
}  // namespace eng

namespace game {

class RazorShop;
class UIManager;
class WinPanel;

class AutoStarter : public eng::EngineSystem {
 public:
  float delay = 1.f;       // seconds of a scene before the first tap (the white fade-in)
  float retryAfter = 1.f;  // seconds before tapping a button that is still waiting

  // The backend the taps go through; not owned. Without one nothing is tapped.
  void Use(eng::ScriptedInput* script) { script_ = script; }
  int taps() const { return taps_; }

  // The pixel at the middle of the scene's waiting tap-to-play button, or of the win panel's
  // collect button once it has grown in, if there is one.
  static bool WaitingButton(const eng::Scene& scene, eng::Vec2& pixels);

  void Run(eng::Stage stage, float dt) override;
  int order() const override { return -2001; }  // before the input system latches the frame

 private:
  // The shop's next tap at this start screen, if any.
  bool ShopTap(const RazorShop& shop, eng::Vec2& pixels);
  // The scene's main screen, win panel and shop, found again when the scene changes or they are
  // gone.
  void Find(const eng::Scene& scene);

  eng::ScriptedInput* script_ = nullptr;
  const eng::Scene* scene_ = nullptr;
  eng::Ref<UIManager> ui_;
  eng::Ref<WinPanel> panel_;
  eng::Ref<RazorShop> shop_;
  // What was done in the shop at this start screen: opened it, tapped a skin.
  bool shopOpened_ = false, skinTapped_ = false;
  eng::InstanceId screen_ = 0;  // the main screen last seen
  double nextTap_ = 0.0;
  int taps_ = 0;
};

}  // namespace game
