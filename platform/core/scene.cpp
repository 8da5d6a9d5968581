/*
 * Drives objects and components from creation to removal. New components enter the update lists at
 * once, but wait in pendingWake_ while a build scope is open; Wake then runs Awake and OnEnable
 * and queues Start. Destroy only marks and queues; FlushDestroyed later runs the OnDisable and
 * OnDestroy hooks and releases the memory. Hooks may create or destroy things at nearly every
 * step, so queues hold weak Refs, are swapped out before being walked, and update lists are walked
 * by index.
 */
#include "platform/core/scene.h"

#include <algorithm>

namespace eng {

Scene::Scene(std::string name) : name_(std::move(name)) {
  // Destruction's lists keep their capacity from frame to frame: a steady frame that destroys
  // an object or two allocates nothing.
  destroyQueue_.reserve(64);
  delayedDestroy_.reserve(256);
  componentDestroyQueue_.reserve(16);
  scratchObjects_.reserve(64);
  scratchStack_.reserve(64);
  dueScratch_.reserve(64);
  objectBatch_.reserve(64);
  componentBatch_.reserve(16);
}

Scene::~Scene() {
  tearingDown_ = true;
  // Objects marked by Destroy and not yet freed go with their parents like every other one;
  // left marked, they would be dropped from the list while still their parents' children.
  for (auto& o : objects_) o->destroyed_ = false;
  // Free roots one by one; OnDestroy hooks may still reach scene systems, which go last.
  while (!objects_.empty()) {
    GameObject* root = nullptr;
    for (auto& o : objects_)
      if (!o->transform_.parent()) {
        root = o.get();
        break;
      }
    // Each pass must mark at least one object, or the loop would not end; with no parentless
    // object left, the first one serves as root.
    if (!root) root = objects_.front().get();
    FreeObject(root);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
  }
  systems_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
  GameObject* go = objects_.back().get();
  if (parent) {
    // Links the transforms directly rather than through SetParent: the object is new, so there is
    // no pose to keep and no hook to tell.
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  }
  return go;
}

GameObject* Scene::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  GameObject* go;
  {
    // The inner block closes the scope after the pose is set, so Awake and OnEnable already see
    // the final parent, position and rotation.
    BuildScope scope(*this);
    go = t(*this);
    if (!go) return nullptr;
    // Must come before SetPosition and SetRotation, which convert world values to local ones
    // through the parent.
    if (parent) go->transform_.SetParent(parent, false);
    go->transform_.SetPosition(position);
    go->transform_.SetRotation(rotation);
  }
  return go;
}

GameObject* Scene::Instantiate(const Template& t, Transform* parent) {
  GameObject* go;
  {
    BuildScope scope(*this);
    go = t(*this);
    if (go && parent) go->transform_.SetParent(parent, false);
  }
  return go;
}

void Scene::EndBuild() {
  // Only the outermost scope wakes anything. Depth is then 0, so a component that a hook adds is
  // woken at once instead of waiting.
  if (--buildDepth_ > 0) return;
  while (!pendingWake_.empty()) {
    // The lists keep their capacity: a template built under its own scope, object by object,
    // does not grow them anew each time. Taken while in use, so a nested build has its own.
    std::vector<Ref<Component>> batch = std::move(wakeBatch_);
    batch.clear();
    batch.swap(pendingWake_);
    for (auto& r : batch)
      if (Component* c = r.get()) Wake(c);
    batch.clear();
    wakeBatch_ = std::move(batch);
  }
}

// Lists the component under each update function it has, even while it is inactive; the Run loops
// test its state at each call.
void Scene::OnComponentAdded(Component* c) {
  if (c->update_) updaters_.push_back(c);
  if (c->fixedUpdate_) fixedUpdaters_.push_back(c);
  if (c->lateUpdate_) lateUpdaters_.push_back(c);
  if (buildDepth_ > 0) {
    pendingWake_.push_back(c);
  } else {
    Wake(c);
  }
}

void Scene::Wake(Component* c) {
  GameObject* go = c->gameObject_;
  if (c->destroyed_ || go->destroyed_ || !go->activeInHierarchy_) return;
  if (!c->awoken_) {
    // Set before the call, so that a Wake reached again from inside Awake does not run it twice.
    c->awoken_ = true;
    c->Awake();
  }
  // Checked again because Awake itself may have disabled or destroyed the component or its object.
  if (c->enabled_ && !c->destroyed_ && go->activeInHierarchy_ && !go->destroyed_)
    EnableComponent(c);
}

// enabledCalled_ pairs the hooks: OnEnable runs only if the last one was answered by OnDisable. A
// component enabled twice before its Start may be queued twice; RunStart skips the second entry
// through started_.
void Scene::EnableComponent(Component* c) {
  if (c->enabledCalled_) return;
  c->enabledCalled_ = true;
  c->OnEnable();
  if (!c->started_) startQueue_.push_back(c);
}

void Scene::DisableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  ++c->disableCount_;
  c->OnDisable();
}

// A delayed destroy marks nothing yet: the object lives on normally until FlushDestroyed finds it
// due and calls this again without delay. An immediate one marks the whole subtree, but queues
// only its top, since FreeObject walks down from there.
void Scene::Destroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  if (delay > 0.f) {
    delayedDestroy_.emplace_back(go, now_ + delay);
    return;
  }
  // Scratch lists are taken out while in use, so a nested call works on its own.
  std::vector<GameObject*> stack = std::move(scratchStack_);
  stack.clear();
  stack.push_back(go);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyed_ = true;
    for (Transform* t : g->transform_.children()) stack.push_back(&t->gameObject());
  }
  scratchStack_ = std::move(stack);
  destroyQueue_.push_back(go);
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  c->destroyed_ = true;
  componentDestroyQueue_.push_back(c);
}

void Scene::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // The mark goes on the root, so asking for a child keeps its whole hierarchy.
  go->transform_.root()->gameObject().dontDestroyOnLoad_ = true;
}

GameObject* Scene::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

// Nulls the entries instead of erasing them, because a Run loop may be walking the list by index;
// FlushDestroyed squeezes them out later.
void Scene::Unlist(Component* c) {
  auto drop = [&](std::vector<Component*>& list) {
    for (auto& e : list)
      if (e == c) {
        e = nullptr;
        listsDirty_ = true;
      }
  };
  if (c->update_) drop(updaters_);
  if (c->fixedUpdate_) drop(fixedUpdaters_);
  if (c->lateUpdate_) drop(lateUpdaters_);
}

// Runs the end of life for a hierarchy but releases no memory: callers erase the marked objects
// from objects_ afterwards. All OnDisable hooks run before the first OnDestroy, so every OnDestroy
// still finds the hierarchy linked.
void Scene::FreeObject(GameObject* root) {
  std::vector<GameObject*> all = std::move(scratchObjects_);
  std::vector<GameObject*> stack = std::move(scratchStack_);
  all.clear();
  stack.clear();
  stack.push_back(root);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyed_ = true;
    all.push_back(g);
    const auto& kids = g->transform_.children();
    // Pushed in reverse so that the first child is popped first: a root with children A and B is
    // visited as root, A, A's descendants, B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* g : all)
    for (size_t i = 0; i < g->components_.size(); ++i) DisableComponent(g->components_[i].get());
  for (GameObject* g : all)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      // A component that never ran Awake gets no OnDestroy.
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  for (GameObject* g : all)
    for (auto& c : g->components_) Unlist(c.get());
  root->transform_.DetachForDestroy();
  for (GameObject* g : all) g->transform_.children_.clear();
  scratchObjects_ = std::move(all);
  scratchStack_ = std::move(stack);
}

// Start may enable further components, which land in the emptied startQueue_ and are handled in
// the next pass. After 64 passes the rest waits for the next call. An entry that is inactive when
// reached is dropped; EnableComponent queues it again.
void Scene::RunStart() {
  for (int guard = 0; guard < 64 && !startQueue_.empty(); ++guard) {
    startBatch_.swap(startQueue_);
    for (auto& r : startBatch_) {
      Component* c = r.get();
      if (c && !c->started_ && c->isActiveAndEnabled()) {
        c->started_ = true;
        c->Start();
      }
    }
    startBatch_.clear();
  }
}

void Scene::RunFixedUpdate() {
  // The size is read anew each round, as a hook may add components; those are skipped until their
  // Start has run.
  for (size_t i = 0; i < fixedUpdaters_.size(); ++i) {
    Component* c = fixedUpdaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->fixedUpdate_(c);
  }
}

void Scene::RunSystemsFixedStep(float dt) {
  // By index, since a step may create another system and so grow the list.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->FixedStep(dt);
}

void Scene::RunUpdate() {
  for (size_t i = 0; i < updaters_.size(); ++i) {
    Component* c = updaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->update_(c);
  }
}

void Scene::RunLateUpdate() {
  for (size_t i = 0; i < lateUpdaters_.size(); ++i) {
    Component* c = lateUpdaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->lateUpdate_(c);
  }
}

void Scene::FlushDestroyed(double now) {
  now_ = now;
  if (!delayedDestroy_.empty()) {
    std::vector<Ref<GameObject>> due = std::move(dueScratch_);
    due.clear();
    std::erase_if(delayedDestroy_, [&](auto& d) {
      // The object was freed by other means before its time came.
      if (!d.first) return true;
      // Game time is a sum of float frame times: a delay of 0.1 s at 0.02 s frames ends on the
      // fifth frame, as routine waits and tweens do, not one frame late.
      if (d.second > now + 1e-6 * (1.0 + d.second)) return false;
      due.push_back(d.first);
      return true;
    });
    for (auto& r : due) Destroy(r.get());
    due.clear();
    dueScratch_ = std::move(due);
  }
  // OnDestroy hooks may destroy more, so rounds repeat until both queues are empty, 64 at most;
  // what is left stays queued.
  for (int guard = 0; guard < 64 && !(componentDestroyQueue_.empty() && destroyQueue_.empty());
       ++guard) {
    if (!componentDestroyQueue_.empty()) {
      std::vector<Ref<Component>> batch = std::move(componentBatch_);
      batch.clear();
      batch.swap(componentDestroyQueue_);
      for (auto& r : batch) {
        Component* c = r.get();
        if (!c) continue;
        DisableComponent(c);
        if (c->awoken_) {
          c->awoken_ = false;
          c->OnDestroy();
        }
        // The update lists hold raw pointers, so the entries must go before the component is freed
        // just below.
        Unlist(c);
        auto& list = c->gameObject_->components_;
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      }
      batch.clear();
      componentBatch_ = std::move(batch);
    }
    if (!destroyQueue_.empty()) {
      std::vector<Ref<GameObject>> batch = std::move(objectBatch_);
      batch.clear();
      batch.swap(destroyQueue_);
      for (auto& r : batch)
        if (GameObject* g = r.get()) FreeObject(g);
      batch.clear();
      objectBatch_ = std::move(batch);
      std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    }
  }
  // Compacting inside a Run loop would shift entries under its index, so it waits until here.
  if (listsDirty_) {
    std::erase(updaters_, nullptr);
    std::erase(fixedUpdaters_, nullptr);
    std::erase(lateUpdaters_, nullptr);
    listsDirty_ = false;
  }
}

// Survival is decided by the root's mark. Only the owning pointers change hands: the objects keep
// their addresses, so Refs and transform links stay valid.
void Scene::TransferSurvivors(Scene& next) {
  std::vector<GameObject*> moving;
  for (auto& o : objects_) {
    if (o->destroyed_) continue;
    GameObject* root = &o->transform_.root()->gameObject();
    if (root->dontDestroyOnLoad_) moving.push_back(o.get());
  }
  // Collected first, because moving an object erases from the list that the search walks.
  for (GameObject* g : moving) {
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [g](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
    next.objects_.push_back(std::move(*it));
    objects_.erase(it);
    g->scene_ = &next;
    for (auto& c : g->components_) {
      Unlist(c.get());
      if (c->update_) next.updaters_.push_back(c.get());
      if (c->fixedUpdate_) next.fixedUpdaters_.push_back(c.get());
      if (c->lateUpdate_) next.lateUpdaters_.push_back(c.get());
    }
  }
  // What the survivors still wait for goes with them: a Start not yet run (else they would never
  // update again) and a delayed destroy (else they would never go).
  auto moved = [&next](const GameObject* g) { return g && g->scene_ == &next; };
  for (auto& r : startQueue_)
    if (Component* c = r.get(); c && moved(c->gameObject_)) next.startQueue_.push_back(c);
  std::erase_if(delayedDestroy_, [&](const auto& d) {
    if (!moved(d.first.get())) return false;
    // The due time is copied as it stands, so both scenes must run on the same game clock.
    next.delayedDestroy_.push_back(d);
    return true;
  });
  FlushDestroyed(now_);
}

}  // namespace eng
