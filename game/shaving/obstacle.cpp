#include "game/shaving/obstacle.h"

#include "game/presentation/reactions_manager.h"
#include "game/shaving/leg.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace game {

void Obstacle::OnTriggerEnter(eng::Collider& other) {
  if (triggered || !other.gameObject().CompareTag("Razor")) return;
  triggered = true;
  if (Leg* l = leg.get()) l->Ouch();
  if (auto* reactions = scene().FindObjectOfType<ReactionsManager>())
    reactions->NegativeReactionAndMessage();
}

}  // namespace game
