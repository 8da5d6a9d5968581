// SettingsPanel: the start screen's settings: sound, music, vibration and reduced motion, each a
// switch that shows ON or OFF and flips on a touch. Sound and music are the SoundBoard's, the
// other two Feel's; all four are kept in the settings. Its open button belongs to the start
// screen and goes with it when play starts. Depends on SoundBoard, Feel and platform/ui.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace game {

class SettingsPanel : public eng::Component {
 public:
  enum class Switch { Sound, Music, Haptics, ReducedMotion };
  struct Row {
    Switch what = Switch::Sound;
    eng::Ref<eng::Button> button;
    eng::Ref<eng::Text> state;  // "ON" or "OFF"
    eng::Ref<eng::Image> pill;  // tinted by the state
  };
  // Scene values.
  eng::Ref<eng::GameObject> panel;  // inactive until opened
  eng::Ref<eng::Button> openButton;
  eng::Ref<eng::Button> closeButton;
  std::vector<Row> rows;
  eng::Color onColor{0.3f, 0.8f, 0.5f, 1.f}, offColor{0.6f, 0.6f, 0.65f, 1.f};

  void Open();
  void Close();
  void Flip(int row);
  void HideOpenButton();
  bool IsOpen() const;
  static bool On(Switch what);

 private:
  void Refresh();
};

}  // namespace game
