/*
 * Filters trigger contacts by tag and hands the bucket's own object to Passed's listeners.
 */
#include "game/level/bucket_trigger.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

void BucketTrigger::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("LegDestroyer")) return;
  Passed.Raise(&gameObject());
}

}  // namespace game
