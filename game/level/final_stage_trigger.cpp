/*
 * Raises RazorEntered on the razor's first contact, setting triggered beforehand so later contacts
 * are dropped.
 */
#include "game/level/final_stage_trigger.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

void FinalStageTrigger::OnTriggerEnter(eng::Collider& other) {
  if (triggered || !other.gameObject().CompareTag("Razor")) return;
  triggered = true;
  RazorEntered.Raise();
}

}  // namespace game
