/*
 * Filters trigger contacts by tag, so contacts with other colliders do nothing, and a scene
 * without a level generator is tolerated.
 */
#include "game/level/water.h"

#include "game/level/level_generator.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace game {

void Water::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("LegDestroyer")) return;
  if (LevelGenerator* g = scene().FindObjectOfType<LevelGenerator>())
    g->ObjDestroyed(&gameObject());
}

}  // namespace game
