/*
 * Handles what reaches the end of a leg piece. Balls start a shrink tween on their angular drag,
 * which CreamManager reads as size, together with a timer that switches them off; the razor
 * triggers the judgement once.
 */
#include "game/shaving/leg_end.h"

#include "game/shaving/cream_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

namespace game {

void LegEnd::OnTriggerEnter(eng::Collider& other) {
  eng::GameObject& o = other.gameObject();
  if (o.CompareTag("Balls")) {
    // Whatever the ball's shrink state: a second shrink simply runs alongside a first one.
    if (eng::Rigidbody* body = o.GetComponent<eng::Rigidbody>()) {
      eng::Ref<eng::Rigidbody> ball(body);
      eng::To([ball] { return ball ? ball->angularDrag() : kVanishedDrag; },
              [ball](float v) {
                if (ball) ball->SetAngularDrag(v);
              },
              kVanishedDrag, kShrinkSeconds)
          .SetTarget(body);
    }
    // The wait equals the shrink time, so a ball is switched off about when its drawn size reaches
    // zero.
    eng::StartRoutine(this, DelayDisable(eng::Ref<eng::GameObject>(&o), kOffDelay));
  }
  if (o.CompareTag("Razor") && !razorReachedEndOfLeg) {
    // Set before the call, so that a second razor contact cannot raise a second judgement.
    razorReachedEndOfLeg = true;
    if (CreamManager* cm = creamManager.get()) cm->RazorReachedEndOfLeg();
  }
}

eng::Routine LegEnd::DelayDisable(eng::Ref<eng::GameObject> go, float delay) {
  co_await eng::WaitForSeconds(delay);
  if (eng::GameObject* g = go.get()) g->SetActive(false);
}

}  // namespace game
