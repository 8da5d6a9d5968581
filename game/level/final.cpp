/*
 * Turns the razor's first contact into the ending call; triggered is set before the generator
 * lookup, so later contacts never repeat it.
 */
#include "game/level/final.h"

#include "game/level/level_generator.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace game {

void Final::OnTriggerEnter(eng::Collider& other) {
  if (triggered || !other.gameObject().CompareTag("Razor")) return;
  triggered = true;
  if (LevelGenerator* g = scene().FindObjectOfType<LevelGenerator>()) g->Final();
}

}  // namespace game
