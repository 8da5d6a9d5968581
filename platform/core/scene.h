// Scene: owns its GameObjects and runs their components' lifecycle. Templates are plain functions
// that build a hierarchy; Instantiate builds the whole hierarchy first and only then wakes it
// (Awake, then OnEnable, per component of each active object). Destroy marks at once and frees at
// the end of the frame (or after a delay). Scene systems (the physics world, for one) hang off the
// scene and are created on first use.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"

namespace eng {

class Engine;

// A per-scene service stepped by the frame loop.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // After every component's FixedUpdate, once per fixed step.
  virtual void FixedStep(float /*dt*/) {}
};

using Template = std::function<GameObject*(Scene&)>;

class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  ~Scene();  // disables and destroys every object, then the scene systems
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Builds `t` under `parent` at a world position and rotation, then wakes the new hierarchy.
  GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);
  GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

  // While a build scope is open, new components wait; closing the outermost scope runs Awake and
  // OnEnable for all of them in creation order. Use it when building a scene by hand.
  class BuildScope {
   public:
    explicit BuildScope(Scene& s) : s_(s) { ++s_.buildDepth_; }
    ~BuildScope() { s_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Scene& s_;
  };

  // Marks the object and its children; freed at the end of this frame, or `delay` seconds later.
  void Destroy(GameObject* go, float delay = 0.f);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* go);

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  GameObject* Find(std::string_view name) const;  // first active object of that name
  size_t objectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  template <class S>
  S& System();
  template <class S>
  S* FindSystem() const;

  // Frame stages, run by Engine::Frame in this order.
  void RunStart();
  void RunFixedUpdate();
  void RunSystemsFixedStep(float dt);
  void RunUpdate();
  void RunLateUpdate();
  void FlushDestroyed(double now);

  // Moves objects marked to survive scene loads into `next`.
  void TransferSurvivors(Scene& next);
  // The game time that delayed destroys count from; the engine sets it each frame.
  void SetClock(double now) { now_ = now; }

 private:
  friend class GameObject;
  friend class Component;
  void EndBuild();
  void OnComponentAdded(Component* c);
  void Wake(Component* c);              // Awake + OnEnable if active and enabled
  void EnableComponent(Component* c);   // OnEnable and queue Start
  void DisableComponent(Component* c);  // OnDisable
  void FreeObject(GameObject* go);
  void Unlist(Component* c);

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_;
  bool listsDirty_ = false;
  std::vector<Ref<Component>> startQueue_, startBatch_;
  std::vector<Ref<Component>> pendingWake_, wakeBatch_;
  int buildDepth_ = 0;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<std::pair<Ref<GameObject>, double>> delayedDestroy_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  // Reused lists of the destruction (see Destroy).
  std::vector<GameObject*> scratchObjects_, scratchStack_;
  std::vector<Ref<GameObject>> dueScratch_, objectBatch_;
  std::vector<Ref<Component>> componentBatch_;
  double now_ = 0.0;
  std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
  bool tearingDown_ = false;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (auto& o : objects_) {
    if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    o->GetComponents<T>(out);
  }
  return out;
}

template <class S>
S& Scene::System() {
  if (S* s = FindSystem<S>()) return *s;
  auto owned = std::make_unique<S>(*this);
  S* s = owned.get();
  systems_.emplace_back(std::type_index(typeid(S)), std::move(owned));
  return *s;
}

template <class S>
S* Scene::FindSystem() const {
  for (auto& [type, sys] : systems_)
    if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
  return nullptr;
}

}  // namespace eng
