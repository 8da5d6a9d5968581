// GameObject: a named scene object with tag, layer, own active flag, one Transform and an ordered
// list of components that it owns. Objects belong to a Scene, which creates and frees them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace eng {

class Scene;

class GameObject : public Object {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs OnEnable/OnDisable on this object's and its children's components as their effective
  // activity changes (Awake first, for components that have not woken yet).
  void SetActive(bool value);
  // Marked for removal at the end of the frame (Scene::Destroy).
  bool destroyed() const { return destroyed_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false);
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false);
  template <class T>
  T* GetComponentInParent();
  // Destroyed components can still be in this list; the lookup templates below skip them, and
  // other callers must check too.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  void AttachComponent(Component* c);
  // The caller passes the effective state from before its change, because the flag or parent is
  // already new by the time this compares them.
  void RefreshActive(bool wasActive);  // after a change of own flag or parent
  // Stores the state, runs the component hooks, then descends into children whose own flag is set.
  // It stops early if a hook flips the state again, since that nested call has already done the
  // rest.
  void ApplyActivity(bool active);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  // Cached result of this object's own flag combined with its parent's effective state, so queries
  // need not climb the hierarchy. RefreshActive and ApplyActivity keep it current.
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool dontDestroyOnLoad_ = false;
  Transform transform_;
  // Owning pointers keep component addresses stable when the vector grows, so the raw pointers
  // handed out by AddComponent stay valid while the component lives.
  std::vector<std::unique_ptr<Component>> components_;
};

// The owner is set only after T's constructor returns, so that constructor must not use
// gameObject(), transform() or scene(); such work belongs in Awake or later.
template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto owned = std::make_unique<T>(std::forward<A>(args)...);
  T* c = owned.get();
  Component* base = c;
  base->gameObject_ = this;
  // The test is made on T itself, so the captureless lambda can call its Update directly without a
  // virtual function. A type with no callable Update leaves the hook null.
  if constexpr (requires(T & t) { t.Update(); })
    base->update_ = [](Component* x) { static_cast<T*>(x)->Update(); };
  if constexpr (requires(T & t) { t.FixedUpdate(); })
    base->fixedUpdate_ = [](Component* x) { static_cast<T*>(x)->FixedUpdate(); };
  if constexpr (requires(T & t) { t.LateUpdate(); })
    base->lateUpdate_ = [](Component* x) { static_cast<T*>(x)->LateUpdate(); };
  // The component joins the list, with its hooks filled in, before the scene hears of it, so
  // lifecycle code run from AttachComponent can already find it through GetComponent.
  components_.push_back(std::move(owned));
  AttachComponent(base);
  return c;
}

template <class T>
T* GameObject::GetComponent() const {
  // dynamic_cast lets T be a base class or interface; with several matches, the one added first
  // wins.
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  // Matches are appended and out is not cleared, which lets GetComponentsInChildren gather a whole
  // subtree into one vector.
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) {
  // An inactive object ends the search for its whole subtree, as its descendants cannot be
  // effectively active.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  // Depth first: the first child's entire subtree is searched before the second child, so a deep
  // match there beats a shallow one in a later sibling.
  for (Transform* c : transform_.children())
    if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (Transform* c : transform_.children())
    c->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() {
  // Starts with this object itself and ignores activity, so a component on an inactive ancestor is
  // found too.
  for (Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

// Defined here rather than in component.h because the body needs the complete GameObject type.
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace eng
