/*
 * Polls the final stage each frame and, when its peel is first open, starts one delayed tween from
 * the spatula's current position; gone_ blocks repeats.
 */
#include "game/final/spatula_exit.h"

#include "game/final/leg_final.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace game {

void SpatulaExit::Update() {
  LegFinal* f = stage.get();
  if (gone_ || !f || !f->peel || !f->woodStick) return;
  gone_ = true;
  eng::Transform& spatula = *f->woodStick;
  eng::DOMove(spatula, spatula.position() + offset, seconds)
      .SetDelay(delay)
      .SetEase(eng::Ease::InQuad);
}

}  // namespace game
