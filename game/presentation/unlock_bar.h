// UnlockBar: the win panel's "next razor" bar. Play shows it (its object starts inactive), sets it
// to the stars it held before the level, waits for the panel's stars, fills it to the stars held
// now and, when it is full, names what it gave and starts again with the next bar's stars.
// Depends on ProgressBar, SoundBoard, platform/routine and platform/ui.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/routine/routine.h"

namespace eng {
class Text;
}

namespace game {

class ProgressBar;

class UnlockBar : public eng::Component {
 public:
  struct Fill {
    int before = 0, after = 0, goal = 1;  // stars on this bar
    bool full = false;
    std::string reward;          // the line shown when full ("NEW RAZOR: MINT", "+150 COINS")
    int next = 0, nextGoal = 1;  // the next bar, once this one is full
    float delay = 0.f;           // seconds before it fills (the panel's stars)
  };
  // Scene values.
  eng::Ref<ProgressBar> bar;
  eng::Ref<eng::Text> title;
  eng::Ref<eng::Text> count;
  std::string titleWords = "NEXT RAZOR";

  void Play(Fill fill);

 private:
  eng::Routine Run(Fill fill);
  void Count(int stars, int goal);
};

}  // namespace game
