#include "platform/core/game_object.h"

#include "platform/core/scene.h"

namespace eng {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {
  components_.reserve(4);  // most objects carry a few: one allocation instead of three
}

GameObject::~GameObject() {
  // Components go first, in reverse order of adding, while the object is still whole.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::AttachComponent(Component* c) { scene_->OnComponentAdded(c); }

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  bool was = activeInHierarchy_;
  activeSelf_ = value;
  RefreshActive(was);
}

void GameObject::RefreshActive(bool wasActive) {
  Transform* p = transform_.parent();
  bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (now != wasActive) ApplyActivity(now);
}

void GameObject::ApplyActivity(bool active) {
  activeInHierarchy_ = active;
  if (!destroyed_) {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyed_) continue;
      if (!c->awoken_) {
        if (!active) continue;
        if (scene_->buildDepth_ > 0) {
          scene_->pendingWake_.push_back(c);
        } else {
          scene_->Wake(c);
        }
      } else if (active) {
        if (c->enabled_) scene_->EnableComponent(c);
      } else {
        scene_->DisableComponent(c);
      }
      if (activeInHierarchy_ != active) return;  // a hook changed it again; that call finished
    }
  }
  const auto& kids = transform_.children();
  for (size_t i = 0; i < kids.size(); ++i) {
    GameObject& child = kids[i]->gameObject();
    if (child.activeSelf_ && child.activeInHierarchy_ != active) child.ApplyActivity(active);
  }
}

}  // namespace eng
