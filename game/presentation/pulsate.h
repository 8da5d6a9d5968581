// Pulsate: makes a UI element beat (grow, shrink back, rest) in an endless loop from the moment
// its object becomes active until Stop(). The beat is relative to the element's resting scale as
// it is at start. Depends on platform/tween.
#pragma once

#include "platform/core/component.h"
#include "platform/tween/tween.h"

namespace game {

class Pulsate : public eng::Component {
 public:
  float percentageGrow = 1.1f;  // factor on the resting scale at the peak of a beat
  float growTime = 0.35f;       // seconds; the shrink back takes 0.8 of it
  float waitTime = 0.5f;        // seconds of rest between beats
  eng::Sequence sequence;       // the running beat loop

  // Kills the loop where it is (never completes it): the element keeps its current scale.
  void Stop();

 protected:
  void Start() override;
};

}  // namespace game
