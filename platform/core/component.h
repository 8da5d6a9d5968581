// Component: a behaviour attached to a GameObject. Lifecycle hooks (Awake, OnEnable, Start,
// OnDisable, OnDestroy) are virtual and run rarely; the per-frame hooks Update, FixedUpdate and
// LateUpdate are found at compile time when the component is added (public, non-virtual members),
// so only components that define them join the scene's per-frame lists.
#pragma once

#include <cstdint>

#include "platform/core/object.h"

namespace eng {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;
  // Counts the times this component was disabled or deactivated; routines compare it to end.
  uint32_t disableCount() const { return disableCount_; }
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The object, or one above it, was given another parent (Transform::SetParent).
  virtual void OnTransformParentChanged() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class Transform;
  using Hook = void (*)(Component*);

  GameObject* gameObject_ = nullptr;
  Hook update_ = nullptr;
  Hook fixedUpdate_ = nullptr;
  Hook lateUpdate_ = nullptr;
  uint32_t disableCount_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
};

}  // namespace eng
