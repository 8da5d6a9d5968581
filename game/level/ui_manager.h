// UIManager: the main screen of a level: the tap-to-play button (which pulses), the level number,
// the coin balance with its icon, and the win panel. Each time it becomes active it shows
// "LEVEL <day>" and the balance from the progress record; PlayGame (the button's click action)
// raises PlayStarted (the scene wires the decorative bars and the sound switches to it), stops the
// pulse, shrinks the screen away and switches the razor on. ShowWinPanel opens the win panel at
// the end of the level. Depends on the progress (SaveData), Razor, the ambient UI effects, the UI
// and the tweening library.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class Text;
class Transform;
}  // namespace eng

namespace game {

class PlayerProgress;
class Razor;
class WinPanel;

class UIManager : public eng::Component {
 public:
  // Scene values; the code never writes them.
  eng::Ref<eng::Button> tapToPlayBtn;  // its object also carries a Pulsate
  eng::Ref<eng::Text> coinsText;
  eng::Ref<eng::Text> levelText;
  eng::Transform* coinsImage = nullptr;  // the coin icon next to the balance
  eng::Ref<WinPanel> winPanel;
  eng::Ref<Razor> razor;     // switched on by PlayGame
  eng::Event<> PlayStarted;  // the tap to play, before the screen shrinks away
  // The progress shown; the builder hands over the app's. Not owned.
  PlayerProgress* progress;

  UIManager();

  // Shows the balance of the progress record (also after the shop spent some).
  void ShowBalance();
  // The tap-to-play button's click action.
  void PlayGame();
  // The level is won: activates the win panel's object, then Show() and StartAnimation().
  void ShowWinPanel();

 protected:
  void OnEnable() override;
};

}  // namespace game
