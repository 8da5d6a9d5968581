/*
 * Acts as the front of a leg piece: it passes materials to the right renderer, animation events to
 * the cream field and trigger contacts to listeners of Passed. Awake also gives the cream field a
 * reference back to this leg. The material setters and relays do nothing when their target is
 * missing.
 */
#include "game/shaving/leg.h"

#include <utility>

#include "game/shaving/cream_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace game {

void Leg::Awake() {
  if (CreamManager* cm = creamManager.get()) cm->SetLeg(this);
}

CreamManager* Leg::GetCreamManager() const { return creamManager.get(); }

void Leg::SetRaymarchMaterial(std::shared_ptr<eng::Material> mat) {
  CreamManager* cm = creamManager.get();
  if (!cm) return;
  if (auto* r = cm->GetComponent<eng::MeshRenderer>()) r->SetMaterial(std::move(mat));
}

// Works on a copy of the material list and hands the whole list back, so the other slots keep
// their materials. A short list grows to fit: setting slot 2 on a list of one makes it three long,
// with slot 1 empty. The slot must not be negative, as it is cast to an unsigned index.
void Leg::SetMeshSlot(int slot, std::shared_ptr<eng::Material> material) {
  eng::SkinnedMeshRenderer* r = legMesh.get();
  if (!r) return;
  auto list = r->materials();
  if (list.size() <= static_cast<size_t>(slot)) list.resize(static_cast<size_t>(slot) + 1);
  list[static_cast<size_t>(slot)] = std::move(material);
  r->SetMaterials(std::move(list));
}

void Leg::SetNailsMaterial(std::shared_ptr<eng::Material> material) {
  SetMeshSlot(kNailsSlot, std::move(material));
}

void Leg::SetLegMaterial(std::shared_ptr<eng::Material> material) {
  SetMeshSlot(kSkinSlot, std::move(material));
}

void Leg::LegAppeared() {
  if (CreamManager* cm = creamManager.get()) cm->AppearHairs();
}

void Leg::Ouch() {
  if (eng::Animator* a = legAnimator.get()) a->SetTrigger("Ouch");
}

void Leg::OnAnimationEvent(std::string_view name) {
  if (name == "LegAppeared") LegAppeared();
}

void Leg::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("LegDestroyer")) return;
  Passed.Raise(&gameObject());
}

}  // namespace game
