/*
 * Reacts to the razor's first touch of a hazard with sounds, the leg's hurt animation and the Hit
 * event; the flag set beforehand blocks any repeat.
 */
#include "game/shaving/obstacle.h"

#include "game/presentation/sound_board.h"
#include "game/shaving/leg.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

void Obstacle::OnTriggerEnter(eng::Collider& other) {
  if (triggered || !other.gameObject().CompareTag("Razor")) return;
  triggered = true;
  SoundBoard::Play(Cue::Bonk);
  SoundBoard::Play(Cue::Hurt, 1.f, 0.8f);
  if (Leg* l = leg.get()) l->Ouch();
  Hit.Raise();
}

}  // namespace game
