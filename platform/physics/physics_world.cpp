#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_util.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/rigidbody.h"

namespace eng {

using namespace bt;

namespace {

// Requested rotations are used exactly as given unless they are visibly off unit length.
Quat Unit(Quat q) {
  float d = glm::dot(q, q);
  return std::fabs(d - 1.f) < 1e-5f ? q : glm::normalize(q);
}

bool FinitePose(Vec3 p, Quat q) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) &&
         std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool IsDynamicBody(const btCollisionObject* o) {
  return (o->getUserIndex() & kIsBody) && !o->isStaticOrKinematicObject();
}

// Rules that do not change while objects stay in the world: a body's own colliders never meet,
// two static colliders never meet, and a body without solid colliders meets nothing.
bool StaticPairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  int fa = a->getUserIndex(), fb = b->getUserIndex();
  if ((fa | fb) & kNoShape) return false;
  int ba = a->getUserIndex2(), bb = b->getUserIndex2();
  if (ba != 0 && ba == bb) return false;
  return ((fa | fb) & kHasBody) != 0;
}

// Rules that follow the kinematic flag, checked every step: triggers meet anything that moves
// with a body; solids meet when one side is physics-driven or both are bodies (kinematic pairs
// touch, though neither pushes the other; their contacts are reported only on request).
bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  if (!StaticPairAllowed(a, b)) return false;
  int fa = a->getUserIndex(), fb = b->getUserIndex();
  if ((fa | fb) & kTrigger) return true;
  if (IsDynamicBody(a) || IsDynamicBody(b)) return true;
  return (fa & kHasBody) && (fb & kHasBody);
}

struct LayerFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    return StaticPairAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                             static_cast<btCollisionObject*>(p1->m_clientObject));
  }
};

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!PairAllowed(a, b)) {
    // A pair that may not meet now keeps no stale manifold for when it may again.
    if (pair.m_algorithm) {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Inertia of a shape about its origin; triangle meshes (kinematic only) get their box's.
btVector3 LocalInertia(const btCollisionShape* shape, float mass) {
  btVector3 inertia(0, 0, 0);
  if (shape->isConvex() || shape->isCompound()) {
    shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 e = hi - lo;
  float k = mass / 12.f;
  return btVector3(k * (e.y() * e.y() + e.z() * e.z()), k * (e.x() * e.x() + e.z() * e.z()),
                   k * (e.x() * e.x() + e.y() * e.y()));
}

uint64_t PairKey(InstanceId lo, InstanceId hi) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint32_t>(hi);
}

bool HasReceiver(const GameObject& go) {
  for (auto& c : go.components())
    if (dynamic_cast<ContactReceiver*>(c.get())) return true;
  return false;
}

bool Alive(const Collider* c) {
  return c && c->inWorld() && !c->gameObject().destroyed() && c->gameObject().activeInHierarchy();
}

}  // namespace

struct PhysicsWorld::Contact {
  uint64_t key;
  Ref<Collider> a, b;  // a has the lower instance id
  uint32_t epochA, epochB;
  bool trigger;
  Vec3 point, normal;  // normal from b toward a
  uint32_t order;      // manifold order: the first of a pair's manifolds wins
};

struct PhysicsWorld::BodyChild {
  Collider* c;
  Vec3 pos;
  Quat rot;
  float volume;
};

struct PhysicsWorld::Event {
  enum Kind { CollisionExit, TriggerExit, CollisionEnter, TriggerEnter } kind;
  Ref<Collider> a, b;
  Vec3 point, normal;
};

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
  filter_ = std::make_unique<LayerFilter>();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_);
  world_->setForceUpdateAllAabbs(false);
  gravity_ = Physics::gravity();
  world_->setGravity(ToBt(gravity_));
  matrixVersion_ = Physics::layerMatrixVersion();
  colliders_.reserve(256);
  bodies_.reserve(256);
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
    if (b->inBullet_) world_->removeRigidBody(b->body_.get());
    b->inBullet_ = false;
    b->body_.reset();
    b->compound_.reset();
    b->solids_.clear();
    b->triggers_.clear();
    b->world_ = nullptr;
  }
  for (Collider* c : colliders_) {
    if (c->object_) world_->removeCollisionObject(c->object_.get());
    c->object_.reset();
    c->body_ = nullptr;
    c->world_ = nullptr;
  }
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

// ---- membership -------------------------------------------------------------------------------

uint32_t PhysicsWorld::GroupOf(const Collider* c) const { return LayerBit(c->cachedLayer_); }

uint32_t PhysicsWorld::MaskOfGroup(uint32_t group) const {
  uint32_t mask = 0;
  for (int l = 0; l < Physics::kLayerCount; ++l)
    if (group & (1u << l)) mask |= Physics::GetLayerCollisionMask(l);
  return mask;
}

void PhysicsWorld::BodyGroupMask(const Rigidbody* b, uint32_t& group, uint32_t& mask) const {
  group = 0;
  for (const Collider* c : b->solids_)
    if (c->shape_) group |= GroupOf(c);
  mask = MaskOfGroup(group);
}

void PhysicsWorld::AddToBullet(btCollisionObject* o, bool isBody, uint32_t group, uint32_t mask) {
  int g = static_cast<int>(group), m = static_cast<int>(mask);
  if (isBody)
    world_->addRigidBody(static_cast<btRigidBody*>(o), g, m);
  else
    world_->addCollisionObject(o, g, m);
}

void PhysicsWorld::RemoveFromBullet(btCollisionObject* o, bool isBody) {
  if (isBody)
    world_->removeRigidBody(static_cast<btRigidBody*>(o));
  else
    world_->removeCollisionObject(o);
}

// Taking an object out and putting it back drops its pairs and manifolds (needed after a shape or
// filter change); contacts are keyed by collider pair, so nothing is reported twice for it.
void PhysicsWorld::Readd(btCollisionObject* o, bool isBody) {
  RemoveFromBullet(o, isBody);
  uint32_t group, mask;
  if (isBody) {
    BodyGroupMask(static_cast<Rigidbody*>(o->getUserPointer()), group, mask);
  } else {
    group = GroupOf(static_cast<Collider*>(o->getUserPointer()));
    mask = MaskOfGroup(group);
  }
  AddToBullet(o, isBody, group, mask);
}

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->world_) return;
  c->world_ = this;
  c->worldIndex_ = colliders_.size();
  colliders_.push_back(c);
  c->epoch_ = nextEpoch_++;
  c->cachedLayer_ = c->gameObject().layer();
  c->componentCount_ = static_cast<size_t>(-1);
  Vec3 scale = c->transform().lossyScale();
  c->shape_ = c->BuildShape(scale, c->centerOffset_);
  c->builtScale_ = scale;
  c->shapeDirty_ = false;
  Attach(c);
  Touch(c->cachedLayer_);
  dirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  if (c->world_ != this) return;
  Detach(c);
  Touch(c->cachedLayer_);
  size_t i = c->worldIndex_;
  if (i < colliders_.size() && colliders_[i] == c) {
    colliders_[i] = colliders_.back();
    colliders_[i]->worldIndex_ = i;
    colliders_.pop_back();
  }
  c->world_ = nullptr;
  c->shape_.reset();
  c->shapeDirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
  if (b->world_) return;
  b->world_ = this;
  b->worldIndex_ = bodies_.size();
  bodies_.push_back(b);
  b->shapeDirty_ = true;
  b->kindDirty_ = true;
  // Colliders already here on this object or below it now move with this body.
  std::vector<Collider*> below = std::move(scratchColliders_);  // taken while in use
  below.clear();
  b->gameObject().GetComponentsInChildren<Collider>(below);
  for (Collider* c : below) {
    if (c->world_ != this || c->body_ == b) continue;
    if (FindBodyFor(c) != b) continue;
    Detach(c);
    Attach(c);
  }
  scratchColliders_ = std::move(below);
  dirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
  if (b->world_ != this) return;
  if (b->body_) {
    b->velocity_ = ToVec(b->body_->getLinearVelocity());
    b->angularVelocity_ = ToVec(b->body_->getAngularVelocity());
  }
  if (b->inBullet_) RemoveFromBullet(b->body_.get(), true);
  b->inBullet_ = false;
  b->world_ = nullptr;
  size_t i = b->worldIndex_;
  if (i < bodies_.size() && bodies_[i] == b) {
    bodies_[i] = bodies_.back();
    bodies_[i]->worldIndex_ = i;
    bodies_.pop_back();
  }
  std::vector<Collider*> owned = std::move(b->solids_);
  owned.insert(owned.end(), b->triggers_.begin(), b->triggers_.end());
  b->solids_.clear();
  b->triggers_.clear();
  for (Collider* c : owned) {
    Touch(c->cachedLayer_);
    c->body_ = nullptr;
    c->childIndex_ = -1;
    if (c->object_) {
      RemoveFromBullet(c->object_.get(), false);
      c->object_.reset();
    }
  }
  b->body_.reset();
  b->compound_.reset();
  for (Collider* c : owned) {
    if (c->world_ != this) continue;
    bool staying = c->isActiveAndEnabled();
    // A parent being switched off reaches its own components before its children's.
    for (Transform* t = c->transform().parent(); staying && t; t = t->parent())
      staying = t->gameObject().activeInHierarchy() && !t->gameObject().destroyed();
    if (staying)
      Attach(c);  // to a body further up, or static
    else
      RemoveCollider(c);  // its own OnDisable is on the way
  }
  dirty_ = true;
}

Rigidbody* PhysicsWorld::FindBodyFor(Collider* c) const {
  for (Transform* t = &c->transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) return rb;
  return nullptr;
}

void PhysicsWorld::Attach(Collider* c) {
  Touch(c->cachedLayer_);
  c->parentAtAttach_ = c->transform().parent();
  c->componentCount_ = static_cast<size_t>(-1);
  Rigidbody* b = FindBodyFor(c);
  c->body_ = b;
  if (b) {
    if (c->isTrigger_) {
      b->triggers_.push_back(c);
      BuildStandalone(c);
    } else {
      c->childIndex_ = static_cast<int>(b->solids_.size());
      b->solids_.push_back(c);
      b->shapeDirty_ = true;
    }
  } else {
    BuildStandalone(c);
  }
  dirty_ = true;
}

void PhysicsWorld::Detach(Collider* c) {
  Touch(c->cachedLayer_);
  if (Rigidbody* b = c->body_) {
    if (c->isTrigger_) {
      std::erase(b->triggers_, c);
    } else {
      std::erase(b->solids_, c);
      for (size_t i = 0; i < b->solids_.size(); ++i)
        b->solids_[i]->childIndex_ = static_cast<int>(i);
    }
    c->body_ = nullptr;
    c->childIndex_ = -1;
    if (!c->isTrigger_ && b->body_) {
      // The body's shape may still point at this collider's: rebuild it now, or take the body
      // out if it is going away itself.
      if (b->isActiveAndEnabled())
        RebuildBody(b);
      else
        RemoveBody(b);
    }
  }
  if (c->object_) {
    RemoveFromBullet(c->object_.get(), false);
    c->object_.reset();
  }
}

void PhysicsWorld::BuildStandalone(Collider* c) {
  if (!c->shape_) return;
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(c->shape_.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c->isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setUserPointer(c);
  int tags = (c->isTrigger_ ? kTrigger : 0) | (c->body_ ? kHasBody : 0);
  o->setUserIndex(tags);
  o->setUserIndex2(c->body_ ? c->body_->GetInstanceID() : 0);
  o->setFriction(0.6f);
  o->setRestitution(0.f);
  ColliderPose p = c->pose();
  o->setWorldTransform(Pose(p.position + p.rotation * c->centerOffset_, p.rotation));
  o->forceActivationState(c->body_ ? ACTIVE_TAG : ISLAND_SLEEPING);
  c->lastPosition_ = p.position;
  c->lastRotation_ = p.rotation;
  c->object_ = std::move(o);
  uint32_t group = GroupOf(c);
  AddToBullet(c->object_.get(), false, group, MaskOfGroup(group));
}

void PhysicsWorld::RebuildBody(Rigidbody* b) {
  GameObject& go = b->gameObject();
  Vec3 bp = go.transform().position();
  Quat br = go.transform().rotation();
  Quat inv = glm::inverse(br);
  bool fresh = !b->body_;
  if (fresh) {
    if (!b->empty_) b->empty_ = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, b->empty_.get(), btVector3(1, 1, 1));
    ci.m_friction = 0.6f;
    ci.m_restitution = 0.f;
    b->body_ = std::make_unique<btRigidBody>(ci);
    b->body_->setUserPointer(b);
    b->body_->setUserIndex2(b->GetInstanceID());
    b->body_->setLinearVelocity(ToBt(b->velocity_));
    b->body_->setAngularVelocity(ToBt(b->angularVelocity_));
  }
  if (b->inBullet_) {
    RemoveFromBullet(b->body_.get(), true);
    b->inBullet_ = false;
  }

  // Children relative to the body's object: rotation and shape centre in the body's frame.
  using Child = BodyChild;
  std::vector<Child> kids = std::move(scratchKids_);  // taken while in use
  kids.clear();
  float total = 0.f;
  for (Collider* c : b->solids_) {
    if (!c->shape_) continue;
    ColliderPose p = c->pose();
    Child k{c, inv * (p.position + p.rotation * c->centerOffset_ - bp), inv * p.rotation,
            std::max(c->Volume(c->builtScale_), 1e-9f)};
    total += k.volume;
    kids.push_back(k);
  }
  Vec3 com(0.f);
  if (b->comSet_) {
    com = b->com_;
  } else if (!kids.empty()) {
    for (auto& k : kids) com += k.pos * (k.volume / total);
    if (kids.size() == 1) com = kids[0].pos;
  }
  b->com_ = com;

  btCollisionShape* shape = b->empty_ ? b->empty_.get() : nullptr;
  if (!shape) {
    b->empty_ = std::make_unique<btEmptyShape>();
    shape = b->empty_.get();
  }
  b->compound_.reset();
  b->direct_ = false;
  b->convexDirect_ = false;
  btVector3 inertia(0, 0, 0);
  float mass = b->mass_;
  if (kids.size() == 1 && std::fabs(glm::dot(kids[0].rot, Identity())) > 1.f - 1e-7f &&
      glm::length(kids[0].pos - com) < 1e-7f) {
    shape = kids[0].c->shape_.get();
    b->direct_ = true;
    b->convexDirect_ = shape->isConvex();
    inertia = LocalInertia(shape, mass);
    b->inscribedRadius_ = kids[0].c->InscribedRadius(kids[0].c->builtScale_);
  } else if (!kids.empty()) {
    b->compound_ = std::make_unique<btCompoundShape>(false, static_cast<int>(kids.size()));
    glm::mat3 sum(0.f);
    for (auto& k : kids) {
      Vec3 off = k.pos - com;
      b->compound_->addChildShape(Pose(off, k.rot), k.c->shape_.get());
      float m = mass * k.volume / total;
      btVector3 li = LocalInertia(k.c->shape_.get(), m);
      glm::mat3 r = glm::mat3_cast(k.rot);
      glm::mat3 local(0.f);
      local[0][0] = li.x();
      local[1][1] = li.y();
      local[2][2] = li.z();
      glm::mat3 rotated = r * local * glm::transpose(r);
      glm::mat3 shift = glm::mat3(glm::dot(off, off)) - glm::outerProduct(off, off);
      sum += rotated + shift * m;
    }
    // Bullet wants a diagonal tensor in the body frame; off-diagonal terms are dropped.
    inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
    shape = b->compound_.get();
    b->inscribedRadius_ = 0.f;
  }
  b->inertia_ = ToVec(inertia);
  b->body_->setCollisionShape(shape);
  b->body_->setUserIndex(kIsBody | kHasBody | (kids.empty() ? kNoShape : 0));
  btTransform t = Pose(bp + br * com, br);
  b->body_->setWorldTransform(t);
  b->body_->setInterpolationWorldTransform(t);
  b->lastPosition_ = bp;
  b->lastRotation_ = br;
  b->shapeDirty_ = false;
  ApplyBodyKind(b);
  uint32_t group, mask;
  BodyGroupMask(b, group, mask);
  AddToBullet(b->body_.get(), true, group, mask);
  TouchBody(b);
  b->inBullet_ = true;
  b->body_->activate(true);
  scratchKids_ = std::move(kids);
}

void PhysicsWorld::ApplyBodyKind(Rigidbody* b) {
  btRigidBody* r = b->body_.get();
  if (!r) return;
  if (b->kinematic_) {
    r->setMassProps(0.f, btVector3(0, 0, 0));
    r->setCollisionFlags((r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                         ~btCollisionObject::CF_STATIC_OBJECT);
  } else {
    r->setCollisionFlags(r->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    r->setMassProps(b->mass_, ToBt(b->inertia_));
  }
  r->updateInertiaTensor();
  if (!b->kinematic_ && b->useGravity_) {
    r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(ToBt(gravity_));
  } else {
    r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(btVector3(0, 0, 0));
  }
  if (b->mode_ != CollisionDetectionMode::Discrete && b->convexDirect_ &&
      b->inscribedRadius_ > 0.f) {
    r->setCcdMotionThreshold(0.5f * b->inscribedRadius_);
    r->setCcdSweptSphereRadius(0.8f * b->inscribedRadius_);
  } else {
    r->setCcdMotionThreshold(0.f);
    r->setCcdSweptSphereRadius(0.f);
  }
  r->activate(true);
  b->kindDirty_ = false;
}

// ---- synchronisation --------------------------------------------------------------------------

void PhysicsWorld::EnsureSynced() {
  if (dirty_ || matrixVersion_ != Physics::layerMatrixVersion()) Sync(0.f, false);
}

void PhysicsWorld::SyncTransforms() { Sync(0.f, false); }

namespace {
uint64_t g_queryStamp = 0;  // worlds live on one thread
}  // namespace

void PhysicsWorld::Touch(int layer) {
  layerStamp_[static_cast<size_t>(layer & 31)] = ++g_queryStamp;
}

void PhysicsWorld::TouchBody(const Rigidbody* b) {
  for (const Collider* c : b->solids_) Touch(c->cachedLayer_);
}

uint64_t PhysicsWorld::QueryVersion(uint32_t layerMask) {
  EnsureSynced();
  uint64_t v = 0;
  for (uint32_t m = layerMask; m != 0; m &= m - 1)
    v = std::max(v, layerStamp_[static_cast<size_t>(std::countr_zero(m))]);
  return v;
}

void PhysicsWorld::Sync(float dt, bool forStep) {
  Vec3 g = Physics::gravity();
  if (g != gravity_) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Rigidbody* b : bodies_) b->kindDirty_ = true;
  }
  if (matrixVersion_ != Physics::layerMatrixVersion()) {
    matrixVersion_ = Physics::layerMatrixVersion();
    for (Collider* c : colliders_)
      if (c->object_) Readd(c->object_.get(), false);
    for (Rigidbody* b : bodies_)
      if (b->inBullet_) Readd(b->body_.get(), true);
  }

  // Colliders: removal of destroyed ones, re-parenting, layers, receivers, shapes, static poses.
  for (size_t i = colliders_.size(); i-- > 0;) {
    if (i >= colliders_.size()) continue;
    Collider* c = colliders_[i];
    GameObject& go = c->gameObject();
    if (go.destroyed()) {
      RemoveCollider(c);
      continue;
    }
    if (go.transform().parent() != c->parentAtAttach_) {
      Detach(c);
      Attach(c);
    }
    int layer = go.layer();
    if (layer != c->cachedLayer_) {
      Touch(c->cachedLayer_);
      Touch(layer);
      c->cachedLayer_ = layer;
      if (c->object_) Readd(c->object_.get(), false);
      if (c->body_ && !c->isTrigger_) c->body_->shapeDirty_ = true;
    }
    size_t n = go.components().size();
    size_t nb = c->body_ ? c->body_->gameObject().components().size() : 0;
    if (n != c->componentCount_ || nb != c->bodyComponentCount_) {
      c->componentCount_ = n;
      c->bodyComponentCount_ = nb;
      c->wantsContacts_ = HasReceiver(go) || (c->body_ && HasReceiver(c->body_->gameObject()));
    }
    // A pose is read only when the transform may have moved since the last sync: everything
    // below compares it with what that sync left, so an unmoved one changes nothing.
    const uint64_t stamp = go.transform().changeStamp();
    if (!c->shapeDirty_ && stamp == c->poseStamp_) {
      if (c->movedThisStep_ && c->object_ && !c->body_) {
        c->object_->forceActivationState(ISLAND_SLEEPING);
        c->movedThisStep_ = false;
      }
      continue;
    }
    c->poseStamp_ = stamp;
    ColliderPose p = c->pose();
    if (c->shapeDirty_ || p.scale != c->builtScale_) {
      std::unique_ptr<btCollisionShape> old = std::move(c->shape_);
      c->shape_ = c->BuildShape(p.scale, c->centerOffset_);
      c->builtScale_ = p.scale;
      c->shapeDirty_ = false;
      Touch(c->cachedLayer_);
      if (c->body_ && !c->isTrigger_) {
        c->body_->shapeDirty_ = true;
        RebuildBody(c->body_);  // before the old shape goes
      } else {
        if (c->object_) {
          RemoveFromBullet(c->object_.get(), false);
          c->object_.reset();
        }
        BuildStandalone(c);
      }
      continue;
    }
    if (c->object_ && !c->body_ &&
        (p.position != c->lastPosition_ || p.rotation != c->lastRotation_) &&
        FinitePose(p.position, p.rotation)) {
      c->object_->setWorldTransform(Pose(p.position + p.rotation * c->centerOffset_, p.rotation));
      world_->updateSingleAabb(c->object_.get());
      Touch(c->cachedLayer_);
      c->object_->forceActivationState(ACTIVE_TAG);
      c->lastPosition_ = p.position;
      c->lastRotation_ = p.rotation;
      c->movedThisStep_ = true;
    } else if (c->movedThisStep_ && c->object_ && !c->body_) {
      c->object_->forceActivationState(ISLAND_SLEEPING);
      c->movedThisStep_ = false;
    }
  }

  // Bodies: shapes, kind, teleports, move requests, forces, damping; then their triggers.
  for (size_t i = bodies_.size(); i-- > 0;) {
    if (i >= bodies_.size()) continue;
    Rigidbody* b = bodies_[i];
    GameObject& go = b->gameObject();
    if (go.destroyed()) {
      RemoveBody(b);
      continue;
    }
    if (b->shapeDirty_ || !b->body_) RebuildBody(b);
    if (b->kindDirty_) ApplyBodyKind(b);
    btRigidBody* r = b->body_.get();
    const uint64_t stamp = go.transform().changeStamp();
    if (stamp != b->poseStamp_) {
      b->poseStamp_ = stamp;
      b->syncedPosition_ = go.transform().position();
      b->syncedRotation_ = go.transform().rotation();
    }
    Vec3 pos = b->syncedPosition_;
    Quat rot = b->syncedRotation_;
    if ((pos != b->lastPosition_ || rot != b->lastRotation_) && FinitePose(pos, rot)) {
      btTransform t = Pose(pos + rot * b->com_, rot);
      r->setWorldTransform(t);
      r->setInterpolationWorldTransform(t);
      if (b->kinematic_) {
        r->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        r->setInterpolationAngularVelocity(btVector3(0, 0, 0));
      }
      r->activate(true);
      world_->updateSingleAabb(r);
      TouchBody(b);
      b->lastPosition_ = pos;
      b->lastRotation_ = rot;
    }
    Vec3 targetPos = pos;
    Quat targetRot = rot;
    if (forStep) {
      if (b->hasMovePosition_ || b->hasMoveRotation_) {
        if (b->hasMovePosition_) targetPos = b->movePosition_;
        if (b->hasMoveRotation_) targetRot = Unit(b->moveRotation_);
        btTransform t = Pose(targetPos + targetRot * b->com_, targetRot);
        r->setWorldTransform(t);  // kinematic: Bullet derives the velocity that gets it there
        TouchBody(b);
        if (!b->kinematic_) {
          r->setInterpolationWorldTransform(t);
          b->hasMovePosition_ = b->hasMoveRotation_ = false;
          go.transform().SetPositionAndRotation(targetPos, targetRot);
          b->lastPosition_ = go.transform().position();
          b->lastRotation_ = go.transform().rotation();
        }
        r->activate(true);
      }
      if (!b->kinematic_) {
        if (b->force_ != Vec3(0.f)) r->applyCentralForce(ToBt(b->force_));
        if (b->torque_ != Vec3(0.f)) r->applyTorque(ToBt(b->torque_));
        if (b->impulse_ != Vec3(0.f)) r->applyCentralImpulse(ToBt(b->impulse_));
        if (b->angularImpulse_ != Vec3(0.f)) r->applyTorqueImpulse(ToBt(b->angularImpulse_));
        if (b->force_ != Vec3(0.f) || b->torque_ != Vec3(0.f) || b->impulse_ != Vec3(0.f) ||
            b->angularImpulse_ != Vec3(0.f))
          r->activate(true);
      }
      b->force_ = b->torque_ = b->impulse_ = b->angularImpulse_ = Vec3(0.f);
      float lin = std::max(0.f, b->drag_), ang = std::max(0.f, b->angularDrag_);
      if (dt != b->dampingDt_ || lin != b->dampingDrag_ || ang != b->dampingAngular_) {
        // Per step the velocity is divided by (1 + dt * drag); Bullet multiplies by (1 - d)^dt.
        auto toBullet = [dt](float drag) {
          return dt > 0.f ? 1.f - std::pow(1.f + dt * drag, -1.f / dt) : 0.f;
        };
        r->setDamping(toBullet(lin), toBullet(ang));
        b->dampingDt_ = dt;
        b->dampingDrag_ = lin;
        b->dampingAngular_ = ang;
      }
    }
    // Triggers follow the body (at its target when it is driven there).
    if (!b->triggers_.empty()) {
      Quat inv = glm::inverse(rot);
      for (Collider* t : b->triggers_) {
        if (!t->object_) continue;
        ColliderPose p = t->pose();
        Vec3 relPos = inv * (p.position + p.rotation * t->centerOffset_ - pos);
        Quat relRot = inv * p.rotation;
        t->object_->setWorldTransform(Pose(targetPos + targetRot * relPos, targetRot * relRot));
        t->object_->forceActivationState(r->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
        world_->updateSingleAabb(t->object_.get());
        Touch(t->cachedLayer_);
      }
    }
  }
  dirty_ = false;
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody* b : bodies_) {
    btRigidBody* r = b->body_.get();
    if (!r) continue;
    Transform& tr = b->transform();
    if (b->kinematic_) {
      if (!b->hasMovePosition_ && !b->hasMoveRotation_) continue;
      Vec3 p = b->hasMovePosition_ ? b->movePosition_ : b->lastPosition_;
      Quat q = b->hasMoveRotation_ ? Unit(b->moveRotation_) : b->lastRotation_;
      b->hasMovePosition_ = b->hasMoveRotation_ = false;
      tr.SetPositionAndRotation(p, q);
    } else {
      if (!r->isActive()) continue;
      const btTransform& t = r->getWorldTransform();
      Quat q = glm::normalize(ToQuat(t.getRotation()));
      Vec3 p = ToVec(t.getOrigin()) - q * b->com_;
      // An awake body that did not move this step: writing the same pose over the transform
      // this world wrote last would leave it exactly as it is.
      if (tr.changeStamp() == b->writtenStamp_ && p == b->writtenPosition_ &&
          q == b->writtenRotation_)
        continue;
      TouchBody(b);
      tr.SetPositionAndRotation(p, q);
      b->writtenStamp_ = tr.changeStamp();
      b->writtenPosition_ = p;
      b->writtenRotation_ = q;
    }
    b->lastPosition_ = tr.position();
    b->lastRotation_ = tr.rotation();
  }
}

// ---- stepping and contacts --------------------------------------------------------------------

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

Collider* PhysicsWorld::Resolve(const btCollisionObject* o, int index) const {
  void* p = o->getUserPointer();
  if (!p) return nullptr;
  if (o->getUserIndex() & kIsBody) {
    auto* b = static_cast<Rigidbody*>(p);
    if (b->solids_.empty()) return nullptr;
    if (b->direct_ || index < 0 || index >= static_cast<int>(b->solids_.size()))
      return b->solids_[0];
    return b->solids_[static_cast<size_t>(index)];
  }
  return static_cast<Collider*>(p);
}

void PhysicsWorld::GatherContacts() {
  current_.clear();
  int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    if (!PairAllowed(oa, ob)) continue;
    bool trigger = ((oa->getUserIndex() | ob->getUserIndex()) & kTrigger) != 0;
    // Two kinematic bodies pass through each other; their touch is news only when asked for.
    if (!trigger && !reportKinematicContacts_ && !IsDynamicBody(oa) && !IsDynamicBody(ob)) continue;
    // Solids touch within the manifold's contact threshold; triggers need a real overlap.
    float limit = trigger ? 0.f : m->getContactBreakingThreshold();
    int best = -1;
    float bestDist = 0.f;
    for (int k = 0; k < np; ++k) {
      float d = m->getContactPoint(k).getDistance();
      bool ok = trigger ? d < limit : d <= limit;
      if (ok && (best < 0 || d < bestDist)) {
        best = k;
        bestDist = d;
      }
    }
    if (best < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(best);
    Collider* ca = Resolve(oa, pt.m_index0);
    Collider* cb = Resolve(ob, pt.m_index1);
    if (!ca || !cb || ca == cb) continue;
    if (!ca->wantsContacts_ && !cb->wantsContacts_) continue;
    // A body's proxy carries all its colliders' layers; check the two colliders themselves.
    if (!(Physics::GetLayerCollisionMask(ca->cachedLayer_) & LayerBit(cb->cachedLayer_))) continue;
    Vec3 point = ToVec(pt.getPositionWorldOnB());
    Vec3 normal = ToVec(pt.m_normalWorldOnB);  // from b toward a
    if (ca->GetInstanceID() > cb->GetInstanceID()) {
      std::swap(ca, cb);
      normal = -normal;
    }
    current_.push_back(Contact{PairKey(ca->GetInstanceID(), cb->GetInstanceID()), ca, cb,
                               ca->epoch_, cb->epoch_, trigger, point, normal,
                               static_cast<uint32_t>(current_.size())});
  }
  // The order as a stable sort by pair leaves it, without the stable sort's buffer.
  std::sort(current_.begin(), current_.end(), [](const Contact& x, const Contact& y) {
    return x.key != y.key ? x.key < y.key : x.order < y.order;
  });
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                 current_.end());

  // Compare with the previous step: ends first, then begins, each in pair order.
  events_.clear();
  auto stillValid = [](const Contact& c) {
    Collider* a = c.a.get();
    Collider* b = c.b.get();
    return Alive(a) && Alive(b) && a->epoch_ == c.epochA && b->epoch_ == c.epochB;
  };
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
      const Contact& p = previous_[i++];
      if (stillValid(p))
        events_.push_back(Event{p.trigger ? Event::TriggerExit : Event::CollisionExit, p.a, p.b,
                                p.point, p.normal});
    } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
      ++j;
    } else {
      const Contact& p = previous_[i++];
      const Contact& c = current_[j++];
      bool same = p.epochA == c.epochA && p.epochB == c.epochB && p.trigger == c.trigger;
      if (!same && stillValid(p) && p.trigger != c.trigger)
        events_.push_back(Event{p.trigger ? Event::TriggerExit : Event::CollisionExit, p.a, p.b,
                                p.point, p.normal});
    }
  }
  i = 0;
  for (const Contact& c : current_) {
    while (i < previous_.size() && previous_[i].key < c.key) ++i;
    bool known = i < previous_.size() && previous_[i].key == c.key &&
                 previous_[i].epochA == c.epochA && previous_[i].epochB == c.epochB &&
                 previous_[i].trigger == c.trigger;
    if (!known)
      events_.push_back(Event{c.trigger ? Event::TriggerEnter : Event::CollisionEnter, c.a, c.b,
                              c.point, c.normal});
  }
  previous_.swap(current_);
}

void PhysicsWorld::CollectReceivers(GameObject* go, GameObject* bodyObject) {
  receivers_.clear();
  auto add = [this](GameObject* g) {
    for (auto& comp : g->components())
      if (auto* r = dynamic_cast<ContactReceiver*>(comp.get()))
        receivers_.push_back(ReceiverRef{Ref<Component>(comp.get()), r});
  };
  add(go);
  if (bodyObject && bodyObject != go) add(bodyObject);
}

void PhysicsWorld::Dispatch() {
  for (size_t e = 0; e < events_.size(); ++e) {
    // Copy: a callback may make the world gather again (never), but it may well grow vectors.
    const Event ev = events_[e];
    for (int side = 0; side < 2; ++side) {
      Collider* self = (side == 0 ? ev.a : ev.b).get();
      Collider* other = (side == 0 ? ev.b : ev.a).get();
      if (!Alive(self) || !other) continue;
      Rigidbody* selfBody = self->attachedRigidbody();
      CollectReceivers(&self->gameObject(), selfBody ? &selfBody->gameObject() : nullptr);
      for (size_t r = 0; r < receivers_.size(); ++r) {
        Component* comp = receivers_[r].component.get();
        self = (side == 0 ? ev.a : ev.b).get();
        other = (side == 0 ? ev.b : ev.a).get();
        // Re-checked before every call: an earlier one may have switched any of them off.
        if (!comp || !comp->isActiveAndEnabled() || !Alive(self) || !other) continue;
        ContactReceiver* rec = receivers_[r].receiver;
        switch (ev.kind) {
          case Event::TriggerEnter:
            rec->OnTriggerEnter(*other);
            break;
          case Event::TriggerExit:
            rec->OnTriggerExit(*other);
            break;
          case Event::CollisionEnter:
          case Event::CollisionExit: {
            Collision col;
            col.gameObject = &other->gameObject();
            col.collider = other;
            col.rigidbody = other->attachedRigidbody();
            col.thisCollider = self;
            col.point = ev.point;
            col.normal = side == 0 ? ev.normal : -ev.normal;
            Vec3 vo = col.rigidbody ? col.rigidbody->GetPointVelocity(ev.point) : Vec3(0.f);
            Rigidbody* sb = self->attachedRigidbody();
            Vec3 vs = sb ? sb->GetPointVelocity(ev.point) : Vec3(0.f);
            col.relativeVelocity = vo - vs;
            if (ev.kind == Event::CollisionEnter)
              rec->OnCollisionEnter(col);
            else
              rec->OnCollisionExit(col);
            break;
          }
        }
      }
    }
  }
  events_.clear();
}

// ---- queries ----------------------------------------------------------------------------------

namespace {

bool HitTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
}

bool ProxyPasses(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  int f = o->getUserIndex();
  if (f & kNoShape) return false;
  if ((f & kTrigger) && !triggers) return false;
  return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
  float len = glm::length(direction);
  if (!(len > 0.f) || !(maxDistance > 0.f) || !std::isfinite(len)) return false;
  EnsureSynced();
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, 1e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);

  struct Callback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return ProxyPasses(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = world->Resolve(r.m_collisionObject, index);
      if (!c || !(mask & LayerBit(c->cachedLayer_))) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      collider = c;
      normal = normalInWorld
                   ? r.m_hitNormalLocal
                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.triggers = HitTriggers(triggers);
  world_->rayTest(from, to, cb);
  if (!cb.collider) return false;
  float f = cb.m_closestHitFraction;
  hit.distance = f * dist;
  hit.point = origin + dir * hit.distance;
  Vec3 nrm = ToVec(cb.normal);
  float nl = glm::length(nrm);
  hit.normal = nl > 0.f ? nrm / nl : Vec3(0.f);
  hit.collider = cb.collider;
  return true;
}

int PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
                             std::vector<Collider*>& results, QueryTriggerInteraction triggers) {
  results.clear();
  EnsureSynced();
  btBoxShape box(ToBt(glm::abs(halfExtents)));
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(Pose(center, glm::normalize(orientation)));
  // The probe meets everything a body would, whatever the matrix says.
  probe.setUserIndex(kHasBody);

  struct Callback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world;
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    std::vector<Collider*>* out;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return ProxyPasses(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0.f) return 0;
      bool first = w0->getCollisionObject() == probe;
      const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
      Collider* c = world->Resolve(other, first ? i1 : i0);
      if (!c || !(mask & LayerBit(c->cachedLayer_))) return 0;
      if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
      return 0;
    }
  } cb;
  cb.world = this;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = HitTriggers(triggers);
  cb.out = &results;
  world_->contactTest(&probe, cb);
  std::sort(results.begin(), results.end(), [](const Collider* a, const Collider* b) {
    return a->GetInstanceID() < b->GetInstanceID();
  });
  return static_cast<int>(results.size());
}

}  // namespace eng
