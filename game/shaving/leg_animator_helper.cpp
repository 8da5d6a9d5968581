/*
 * Relays the "LegAppeared" animation event from a child object to the cream field, looking up the
 * Leg on the direct parent at each call and giving up quietly if any link is missing.
 */
#include "game/shaving/leg_animator_helper.h"

#include "game/shaving/cream_manager.h"
#include "game/shaving/leg.h"
#include "platform/core/game_object.h"

namespace game {

void LegAnimatorHelper::LegAppeared() {
  eng::Transform* parent = transform().parent();
  if (!parent) return;
  Leg* leg = parent->gameObject().GetComponent<Leg>();
  if (!leg) return;
  if (CreamManager* cm = leg->GetCreamManager()) cm->AppearHairs();
}

void LegAnimatorHelper::OnAnimationEvent(std::string_view name) {
  if (name == "LegAppeared") LegAppeared();
}

}  // namespace game
