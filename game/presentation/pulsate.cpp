/*
 * Beats an element's scale by looping three chained tweens until the sequence is killed.
 */
#include "game/presentation/pulsate.h"

#include "platform/core/game_object.h"

namespace game {

void Pulsate::Start() {
  eng::Transform& t = transform();
  // Read once, so every beat returns to the same scale and growth never accumulates.
  const eng::Vec3 rest = t.localScale();
  sequence = eng::DOSequence();
  sequence.Append(eng::DOScale(t, rest * percentageGrow, growTime))
      .Append(eng::DOScale(t, rest, 0.8f * growTime))
      .Append(eng::DOScale(t, rest, waitTime))  // the rest between beats
      .SetLoops(-1, eng::LoopType::Restart);
}

void Pulsate::Stop() { sequence.Kill(); }

}  // namespace game
