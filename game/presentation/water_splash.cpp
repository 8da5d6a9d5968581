#include "game/presentation/water_splash.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"

namespace game {

// The effect's particle storage is made now, with the bucket, not in the frame of the first splash.
void WaterSplash::Awake() {
  if (eng::ParticleSystem* ps = splash.get()) ps->Emit(0);
}

void WaterSplash::OnTriggerEnter(eng::Collider& other) { Burst(other, enterBurst); }

void WaterSplash::OnTriggerExit(eng::Collider& other) { Burst(other, exitBurst); }

void WaterSplash::Burst(eng::Collider& other, int count) {
  eng::ParticleSystem* ps = splash.get();
  if (!ps || !other.CompareTag("Razor")) return;
  eng::Vec3 at = other.transform().position();
  if (surface) at.y = surface->position().y;
  ps->transform().SetPosition(at);
  ps->Emit(count);
}

}  // namespace game
