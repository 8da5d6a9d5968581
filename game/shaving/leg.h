// Leg: the root of a leg piece. Holds the piece's cream field, its leg mesh (material slots: 0
// skin, 1 left alone, 2 nails) and its animation controller (trigger "Ouch"); dresses the piece
// with the materials the level generator picks; relays the appear animation's "LegAppeared" event
// to the cream field's hairs; and, when the collider tagged "LegDestroyer" enters the root's
// trigger, raises Passed with the piece (the level generator that laid it listens). Depends on
// render (renderers and materials), anim (Animator, animation events), physics contacts and
// CreamManager.
#pragma once

#include <memory>
#include <string_view>

#include "platform/anim/animation_event_receiver.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"

namespace eng {
class Animator;
class GameObject;
class Material;
class SkinnedMeshRenderer;
}  // namespace eng

namespace game {

class CreamManager;

class Leg : public eng::Component, public eng::ContactReceiver, public eng::AnimationEventReceiver {
 public:
  eng::Ref<CreamManager> creamManager;
  eng::Ref<eng::SkinnedMeshRenderer> legMesh;
  eng::Ref<eng::Animator> legAnimator;
  eng::Event<eng::GameObject*> Passed;  // with the piece's root, once the sweeper reaches it

  static constexpr int kSkinSlot = 0;
  static constexpr int kNailsSlot = 2;

  // The cream material goes to the mesh renderer on the cream manager's object.
  void SetRaymarchMaterial(std::shared_ptr<eng::Material> mat);
  void SetNailsMaterial(std::shared_ptr<eng::Material> material);
  void SetLegMaterial(std::shared_ptr<eng::Material> material);
  CreamManager* GetCreamManager() const;
  // Animation event of the appear animation: the hairs pop in.
  void LegAppeared();
  // The hazard's hurt: trigger "Ouch" on the leg's animator.
  void Ouch();

  void OnTriggerEnter(eng::Collider& other) override;
  void OnAnimationEvent(std::string_view name) override;

 protected:
  void Awake() override;

 private:
  void SetMeshSlot(int slot, std::shared_ptr<eng::Material> material);
};

}  // namespace game
