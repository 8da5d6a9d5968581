// SoundToggle: one of the start screen's two switches, sound effects or music. Its button's click
// flips the switch on the SoundBoard (which remembers it in the settings); its icon shows the
// state every frame, so the M key's toggle shows too. The switches belong to the start screen:
// when play starts they shrink away with it (during play a tap anywhere presses the razor).
// Depends on ui (Image, Button), tween and SoundBoard.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Image;
class Texture2D;
}  // namespace eng

namespace game {

class SoundToggle : public eng::Component {
 public:
  bool music = false;  // the music switch; otherwise the sound switch
  eng::Ref<eng::Image> icon;

  // The button's click action.
  void Toggle();
  // Shrinks the switch away and stops it taking taps.
  void Hide();
  // Whether the switch is on (on when there is no sound board).
  bool on() const;
  void Update();

 protected:
  void Awake() override;

 private:
  std::shared_ptr<eng::Texture2D> onIcon_, offIcon_;
};

}  // namespace game
