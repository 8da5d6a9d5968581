// WaterSplash: foam flying up where the razor breaks a bucket's water. It sits on the bucket's
// water volume (a trigger): when a collider tagged "Razor" enters or leaves the volume, the splash
// effect moves to where the razor crossed, at the height of the still surface, and emits a burst.
// Depends on physics contacts and render particles.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"

namespace eng {
class ParticleSystem;
class Transform;
}  // namespace eng

namespace game {

class WaterSplash : public eng::Component, public eng::ContactReceiver {
 public:
  eng::Ref<eng::ParticleSystem> splash;  // a world-space effect that does not play by itself
  eng::Transform* surface = nullptr;     // its world height is the still water's
  int enterBurst = 36;
  int exitBurst = 20;

  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

 private:
  void Burst(eng::Collider& other, int count);
};

}  // namespace game
