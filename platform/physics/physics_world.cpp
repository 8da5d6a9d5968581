// The world's life and its fixed step; membership, layers, synchronisation, contacts and
// queries live in the world_*.cpp files beside this one.
#include "platform/physics/physics_world.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics_proxies.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_internal.h"

namespace eng {

using namespace bt;

ColliderProxy::ColliderProxy() = default;
ColliderProxy::~ColliderProxy() = default;
BodyProxy::BodyProxy() = default;
BodyProxy::~BodyProxy() = default;

namespace {

// One collision configuration for the whole process: its manifold and algorithm pools are large
// (building them costs milliseconds and megabytes), hold nothing between uses, and are shared by
// every world, so a scene load does not pay for them again. Worlds only live on one thread.
btDefaultCollisionConfiguration* SharedConfiguration() {
  static btDefaultCollisionConfiguration* config = [] {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 8192;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 8192;
    return new btDefaultCollisionConfiguration(info);  // lives until the process ends
  }();
  return config;
}

}  // namespace
PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
  config_ = SharedConfiguration();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_);
  dispatcher_->setNearCallback(NearCallback);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  filter_ = MakeLayerFilter();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_);
  world_->setForceUpdateAllAabbs(false);
  gravity_ = Physics::gravity();
  world_->setGravity(ToBt(gravity_));
  matrixVersion_ = Physics::layerMatrixVersion();
  colliders_.reserve(256);
  colliderProxies_.reserve(256);
  bodies_.reserve(256);
  bodyProxies_.reserve(256);
  previous_.reserve(1024);
  current_.reserve(1024);
  events_.reserve(256);
  receivers_.reserve(16);
}

PhysicsWorld::~PhysicsWorld() {
  // What is still registered here survived a scene load (its objects now belong to the next
  // scene): let it go cleanly, then have it join the world of its new scene.
  std::vector<Rigidbody*> movedBodies;
  std::vector<Collider*> movedColliders;
  for (Rigidbody* b : bodies_)
    if (&b->scene() != &scene_ && b->isActiveAndEnabled()) movedBodies.push_back(b);
  for (Collider* c : colliders_)
    if (&c->scene() != &scene_ && c->isActiveAndEnabled()) movedColliders.push_back(c);
  for (Rigidbody* b : bodies_) {
    BodyProxy& p = *b->proxy_;
    if (p.inBullet) world_->removeRigidBody(p.body.get());
    p.inBullet = false;
    p.body.reset();
    p.compound.reset();
    b->proxy_ = nullptr;
  }
  for (Collider* c : colliders_) {
    ColliderProxy& p = *c->proxy_;
    if (p.object) world_->removeCollisionObject(p.object.get());
    p.object.reset();
    c->proxy_ = nullptr;
  }
  bodies_.clear();
  bodyProxies_.clear();
  colliders_.clear();
  colliderProxies_.clear();
  world_.reset();
  for (Rigidbody* b : movedBodies) b->scene().System<PhysicsWorld>().AddBody(b);
  for (Collider* c : movedColliders) c->scene().System<PhysicsWorld>().AddCollider(c);
}

size_t PhysicsWorld::contactCount() const { return previous_.size(); }

PhysicsWorld* PhysicsWorld::Active() {
  Engine* e = Engine::Current();
  if (!e || !e->activeScene()) return nullptr;
  return e->activeScene()->FindSystem<PhysicsWorld>();
}

// The order within a step: pending changes into Bullet, one Bullet step, poses back to the
// transforms, then the contact news, dispatched last so that callbacks see a settled world.
void PhysicsWorld::FixedStep(float dt) {
  if (!(dt > 0.f)) return;
  Sync(dt, true);
  stepping_ = true;
  world_->stepSimulation(dt, 0, dt);
  stepping_ = false;
  ++steps_;
  WriteBack();
  GatherContacts();
  dirty_ = true;
  Dispatch();
}

}  // namespace eng
