// Membership: colliders and bodies joining and leaving the world, colliders attaching to the
// body they move with (or standing alone as static objects and triggers), and building a body's
// Bullet object from its colliders (shape, centre of mass, inertia, kind).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/physics_proxies.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_internal.h"

namespace eng {

using namespace bt;

namespace {

// Inertia of a shape about its origin; triangle meshes (kinematic only) get their box's.
btVector3 LocalInertia(const btCollisionShape* shape, float mass) {
  // Convex and compound shapes work out their own inertia; anything else is treated as a solid box
  // filling its bounds. The result is about the shape's own origin, and RebuildBody moves it to
  // the centre of mass.
  btVector3 inertia(0, 0, 0);
  if (shape->isConvex() || shape->isCompound()) {
    shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 e = hi - lo;
  // The extents are full edge lengths, hence the 12. Edges of 2, 4 and 6 with mass 12 give k = 1
  // and an inertia of (52, 40, 20).
  float k = mass / 12.f;
  return btVector3(k * (e.y() * e.y() + e.z() * e.z()), k * (e.x() * e.x() + e.z() * e.z()),
                   k * (e.x() * e.x() + e.y() * e.y()));
}

}  // namespace

// ---- membership -------------------------------------------------------------------------------

bool PhysicsWorld::Has(const Collider* c) const { return c->proxy_ && c->proxy_->world == this; }
bool PhysicsWorld::Has(const Rigidbody* b) const { return b->proxy_ && b->proxy_->world == this; }

// The collider list and the proxy list run in parallel: worldIndex is the collider's place in
// both, and the world owns the proxy while the collider only points to it.
void PhysicsWorld::Join(Collider* c) {
  auto p = std::make_unique<ColliderProxy>();
  p->world = this;
  p->worldIndex = colliders_.size();
  c->proxy_ = p.get();
  colliders_.push_back(c);
  colliderProxies_.push_back(std::move(p));
}

// Removes in constant time by moving the last entry into the hole, so order is not kept: taking
// index 1 out of four puts the entry from 3 at 1. Sync walks from the end, so the entry moved in
// was already visited. The caller receives the proxy and decides how long its shape and object
// live.
std::unique_ptr<ColliderProxy> PhysicsWorld::Leave(Collider* c) {
  size_t i = c->proxy_->worldIndex;
  std::unique_ptr<ColliderProxy> p = std::move(colliderProxies_[i]);
  colliders_[i] = colliders_.back();
  colliderProxies_[i] = std::move(colliderProxies_.back());
  colliders_[i]->proxy_->worldIndex = i;
  colliders_.pop_back();
  colliderProxies_.pop_back();
  // Cleared last: when c is itself the final entry, the index update above goes through c's own
  // proxy.
  c->proxy_ = nullptr;
  return p;
}

void PhysicsWorld::Join(Rigidbody* b) {
  auto p = std::make_unique<BodyProxy>();
  p->world = this;
  p->worldIndex = bodies_.size();
  b->proxy_ = p.get();
  bodies_.push_back(b);
  bodyProxies_.push_back(std::move(p));
}

std::unique_ptr<BodyProxy> PhysicsWorld::Leave(Rigidbody* b) {
  size_t i = b->proxy_->worldIndex;
  std::unique_ptr<BodyProxy> p = std::move(bodyProxies_[i]);
  bodies_[i] = bodies_.back();
  bodyProxies_[i] = std::move(bodyProxies_.back());
  bodies_[i]->proxy_->worldIndex = i;
  bodies_.pop_back();
  bodyProxies_.pop_back();
  b->proxy_ = nullptr;
  return p;
}

// Any existing proxy, even one from another world, makes this do nothing. The layer and shape must
// be ready before Attach, since a standalone object needs both at once.
void PhysicsWorld::AddCollider(Collider* c) {
  if (c->proxy_) return;
  Join(c);
  // Each stay in the world draws a new number, so a collider that leaves and returns can be told
  // apart from its earlier stay in contact records.
  c->proxy_->epoch = nextEpoch_++;
  c->proxy_->cachedLayer = c->gameObject().layer();
  c->proxy_->componentCount = static_cast<size_t>(-1);
  Vec3 scale = c->transform().lossyScale();
  c->proxy_->shape = c->BuildShape(scale, c->proxy_->centerOffset);
  c->proxy_->builtScale = scale;
  c->proxy_->shapeDirty = false;
  Attach(c);
  Touch(c->proxy_->cachedLayer);
  dirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  if (!Has(c)) return;
  // Detach comes first because a body's shape may still point at this collider's shape, which is
  // freed when the proxy returned by Leave is dropped.
  Detach(c);
  Touch(c->proxy_->cachedLayer);
  Leave(c);  // its shape goes with it
}

void PhysicsWorld::AddBody(Rigidbody* b) {
  if (b->proxy_) return;
  Join(b);  // shape and kind start dirty
  // Colliders already here on this object or below it now move with this body.
  std::vector<Collider*> below = std::move(scratchColliders_);  // taken while in use
  below.clear();
  b->gameObject().GetComponentsInChildren<Collider>(below);
  for (Collider* c : below) {
    // Colliders with a nearer body of their own stay with it; the others leave their old body or
    // static object. Attach only marks the new body dirty, and the Bullet body is built at the
    // next sync.
    if (!Has(c) || c->proxy_->body == b) continue;
    if (FindBodyFor(c) != b) continue;
    Detach(c);
    Attach(c);
  }
  scratchColliders_ = std::move(below);
  dirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
  if (!Has(b)) return;
  // The simulated velocities are kept on the component, from where RebuildBody seeds a new Bullet
  // body if this one joins again.
  if (b->proxy_->body) {
    b->velocity_ = ToVec(b->proxy_->body->getLinearVelocity());
    b->angularVelocity_ = ToVec(b->proxy_->body->getAngularVelocity());
  }
  if (b->proxy_->inBullet) RemoveFromBullet(b->proxy_->body.get(), true);
  // From here on the body is no member: its colliders find another body or become static.
  std::unique_ptr<BodyProxy> proxy = Leave(b);
  proxy->inBullet = false;
  std::vector<Collider*> owned = std::move(proxy->solids);
  owned.insert(owned.end(), proxy->triggers.begin(), proxy->triggers.end());
  proxy->triggers.clear();
  // The links are cut by hand because Detach works through the body's proxy pointer, which Leave
  // has just cleared. They must be gone before RemoveCollider below calls Detach.
  for (Collider* c : owned) {
    Touch(c->proxy_->cachedLayer);
    c->proxy_->body = nullptr;
    c->proxy_->childIndex = -1;
    if (c->proxy_->object) {
      RemoveFromBullet(c->proxy_->object.get(), false);
      c->proxy_->object.reset();
    }
  }
  // The body goes before the compound it points to, and both go before the loop below, which may
  // free the child shapes.
  proxy->body.reset();
  proxy->compound.reset();
  for (Collider* c : owned) {
    if (!Has(c)) continue;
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

// The nearest member body wins, starting with the collider's own object. Bodies outside this world
// are passed over, which lets RemoveBody hand colliders to one further up; null means the collider
// stands alone.
Rigidbody* PhysicsWorld::FindBodyFor(Collider* c) const {
  for (Transform* t = &c->transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && Has(rb)) return rb;
  return nullptr;
}

// Expects a collider that has joined and is not attached. A solid on a body gets no Bullet object
// of its own, as its shape becomes part of the body's; triggers and bodiless colliders get a
// standalone object.
void PhysicsWorld::Attach(Collider* c) {
  Touch(c->proxy_->cachedLayer);
  c->proxy_->parentAtAttach = c->transform().parent();
  // No real count equals this value, so the next SyncReceivers looks for receivers again, now with
  // the new body.
  c->proxy_->componentCount = static_cast<size_t>(-1);
  Rigidbody* b = FindBodyFor(c);
  c->proxy_->body = b;
  if (b) {
    if (c->isTrigger_) {
      b->proxy_->triggers.push_back(c);
      BuildStandalone(c);
    } else {
      c->proxy_->childIndex = static_cast<int>(b->proxy_->solids.size());
      b->proxy_->solids.push_back(c);
      b->proxy_->shapeDirty = true;
    }
  } else {
    BuildStandalone(c);
  }
  dirty_ = true;
}

void PhysicsWorld::Detach(Collider* c) {
  Touch(c->proxy_->cachedLayer);
  if (Rigidbody* b = c->proxy_->body) {
    if (c->isTrigger_) {
      std::erase(b->proxy_->triggers, c);
    } else {
      std::erase(b->proxy_->solids, c);
      // Erasing shifts the later solids down, so their indices are renumbered: with A, B, C,
      // detaching A turns B from 1 into 0.
      for (size_t i = 0; i < b->proxy_->solids.size(); ++i)
        b->proxy_->solids[i]->proxy_->childIndex = static_cast<int>(i);
    }
    // Unlinked before the rebuild or removal below, so that RemoveBody does not try to re-home the
    // very collider being detached.
    c->proxy_->body = nullptr;
    c->proxy_->childIndex = -1;
    if (!c->isTrigger_ && b->proxy_->body) {
      // The body's shape may still point at this collider's: rebuild it now, or take the body
      // out if it is going away itself.
      if (b->isActiveAndEnabled())
        RebuildBody(b);
      else
        RemoveBody(b);
    }
  }
  if (c->proxy_->object) {
    RemoveFromBullet(c->proxy_->object.get(), false);
    c->proxy_->object.reset();
  }
}

// Without a shape no object is made; RebuildShape calls this again once the shape is rebuilt.
void PhysicsWorld::BuildStandalone(Collider* c) {
  if (!c->proxy_->shape) return;
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(c->proxy_->shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c->isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setUserPointer(c);
  int tags = (c->isTrigger_ ? kTrigger : 0) | (c->proxy_->body ? kHasBody : 0);
  o->setUserIndex(tags);
  // The body's instance id, the same value RebuildBody puts on the body's object, is what keeps a
  // trigger from meeting its own body's solids. Zero stands for no body.
  o->setUserIndex2(c->proxy_->body ? c->proxy_->body->GetInstanceID() : 0);
  o->setFriction(0.6f);
  o->setRestitution(0.f);
  ColliderPose p = c->pose();
  // Bullet's origin is the shape centre, not the transform's position. At (1, 0, 0), turned 90
  // degrees about z, an offset of (0, 2, 0) puts it at (-1, 0, 0). The last pose below is stored
  // without the offset, because SyncColliderPose compares plain poses.
  o->setWorldTransform(Pose(p.position + p.rotation * c->proxy_->centerOffset, p.rotation));
  o->forceActivationState(c->proxy_->body ? ACTIVE_TAG : ISLAND_SLEEPING);
  c->proxy_->lastPosition = p.position;
  c->proxy_->lastRotation = p.rotation;
  c->proxy_->object = std::move(o);
  uint32_t group = GroupOf(c);
  AddToBullet(c->proxy_->object.get(), false, group, MaskOfGroup(group));
}

// Takes the body out of Bullet, derives centre of mass, shape and inertia from its solids, and
// puts it back. The same btRigidBody is reused after the first build, so its velocities survive.
void PhysicsWorld::RebuildBody(Rigidbody* b) {
  GameObject& go = b->gameObject();
  Vec3 bp = go.transform().position();
  Quat br = go.transform().rotation();
  Quat inv = glm::inverse(br);
  bool fresh = !b->proxy_->body;
  if (fresh) {
    if (!b->proxy_->empty) b->proxy_->empty = std::make_unique<btEmptyShape>();
    // Mass, inertia and shape are placeholders replaced further down. There is no motion state,
    // since the sync and WriteBack carry poses themselves.
    btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, b->proxy_->empty.get(),
                                                btVector3(1, 1, 1));
    ci.m_friction = 0.6f;
    ci.m_restitution = 0.f;
    b->proxy_->body = std::make_unique<btRigidBody>(ci);
    b->proxy_->body->setUserPointer(b);
    b->proxy_->body->setUserIndex2(b->GetInstanceID());
    b->proxy_->body->setLinearVelocity(ToBt(b->velocity_));
    b->proxy_->body->setAngularVelocity(ToBt(b->angularVelocity_));
  }
  if (b->proxy_->inBullet) {
    RemoveFromBullet(b->proxy_->body.get(), true);
    b->proxy_->inBullet = false;
  }

  // Children relative to the body's object: rotation and shape centre in the body's frame.
  using Child = BodyChild;
  std::vector<Child> kids = std::move(scratchKids_);  // taken while in use
  kids.clear();
  float total = 0.f;
  for (Collider* c : b->proxy_->solids) {
    if (!c->proxy_->shape) continue;
    ColliderPose p = c->pose();
    // With an unrotated body at (10, 0, 0), a shape centre at (12, 1, 0) becomes (2, 1, 0). The
    // volume floor keeps the total above zero for the divisions below.
    Child k{c, inv * (p.position + p.rotation * c->proxy_->centerOffset - bp), inv * p.rotation,
            std::max(c->Volume(c->proxy_->builtScale), 1e-9f)};
    total += k.volume;
    kids.push_back(k);
  }
  Vec3 com(0.f);
  if (b->comSet_) {
    com = b->com_;
  } else if (!kids.empty()) {
    // Volumes serve as weights: volume 1 at x = 0 and volume 3 at x = 4 put the centre at x = 3.
    for (auto& k : kids) com += k.pos * (k.volume / total);
    if (kids.size() == 1) com = kids[0].pos;
  }
  b->com_ = com;

  btCollisionShape* shape = b->proxy_->empty ? b->proxy_->empty.get() : nullptr;
  if (!shape) {
    b->proxy_->empty = std::make_unique<btEmptyShape>();
    shape = b->proxy_->empty.get();
  }
  // The Bullet body still points at the old compound here. That holds only because it is out of
  // the world and gets its new shape before going back.
  b->proxy_->compound.reset();
  b->proxy_->direct = false;
  b->proxy_->convexDirect = false;
  btVector3 inertia(0, 0, 0);
  float mass = b->mass_;
  // A lone shape that sits unrotated on the centre of mass is used directly, which is also what
  // makes continuous detection possible in ApplyBodyKind. The absolute value accepts q and -q,
  // which are the same rotation.
  if (kids.size() == 1 && std::fabs(glm::dot(kids[0].rot, Identity())) > 1.f - 1e-7f &&
      glm::length(kids[0].pos - com) < 1e-7f) {
    shape = kids[0].c->proxy_->shape.get();
    b->proxy_->direct = true;
    b->proxy_->convexDirect = shape->isConvex();
    inertia = LocalInertia(shape, mass);
    b->proxy_->inscribedRadius = kids[0].c->InscribedRadius(kids[0].c->proxy_->builtScale);
  } else if (!kids.empty()) {
    b->proxy_->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(kids.size()));
    glm::mat3 sum(0.f);
    for (auto& k : kids) {
      // Children are placed relative to the centre of mass, because that is where Bullet has the
      // body's origin.
      Vec3 off = k.pos - com;
      b->proxy_->compound->addChildShape(Pose(off, k.rot), k.c->proxy_->shape.get());
      // Mass is shared by volume: a mass of 8 over volumes 1 and 3 gives 2 and 6.
      float m = mass * k.volume / total;
      btVector3 li = LocalInertia(k.c->proxy_->shape.get(), m);
      glm::mat3 r = glm::mat3_cast(k.rot);
      glm::mat3 local(0.f);
      local[0][0] = li.x();
      local[1][1] = li.y();
      local[2][2] = li.z();
      glm::mat3 rotated = r * local * glm::transpose(r);
      // Parallel axis theorem: a child of mass 2 at offset (0, 3, 0) adds 18 about x and z and
      // nothing about y.
      glm::mat3 shift = glm::mat3(glm::dot(off, off)) - glm::outerProduct(off, off);
      sum += rotated + shift * m;
    }
    // Bullet wants a diagonal tensor in the body frame; off-diagonal terms are dropped.
    inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
    shape = b->proxy_->compound.get();
    b->proxy_->inscribedRadius = 0.f;
  }
  b->proxy_->inertia = ToVec(inertia);
  b->proxy_->body->setCollisionShape(shape);
  b->proxy_->body->setUserIndex(kIsBody | kHasBody | (kids.empty() ? kNoShape : 0));
  // Bullet derives a kinematic body's velocity from the gap between these two transforms, so both
  // get the same pose and a rebuild adds no motion.
  btTransform t = Pose(bp + br * com, br);
  b->proxy_->body->setWorldTransform(t);
  b->proxy_->body->setInterpolationWorldTransform(t);
  b->proxy_->lastPosition = bp;
  b->proxy_->lastRotation = br;
  b->proxy_->shapeDirty = false;
  // Must precede AddToBullet: addRigidBody reads the static, kinematic and gravity flags at the
  // moment of the call.
  ApplyBodyKind(b);
  uint32_t group, mask;
  BodyGroupMask(b, group, mask);
  AddToBullet(b->proxy_->body.get(), true, group, mask);
  TouchBody(b);
  b->proxy_->inBullet = true;
  b->proxy_->body->activate(true);
  scratchKids_ = std::move(kids);
}

void PhysicsWorld::ApplyBodyKind(Rigidbody* b) {
  btRigidBody* r = b->proxy_->body.get();
  if (!r) return;
  if (b->kinematic_) {
    // setMassProps marks a massless object static, so the static flag is cleared after it, not
    // before.
    r->setMassProps(0.f, btVector3(0, 0, 0));
    r->setCollisionFlags((r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                         ~btCollisionObject::CF_STATIC_OBJECT);
  } else {
    r->setCollisionFlags(r->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    r->setMassProps(b->mass_, ToBt(b->proxy_->inertia));
  }
  // Recomputes the world-space tensor from the current orientation, which is why RebuildBody sets
  // the transform before calling this.
  r->updateInertiaTensor();
  if (!b->kinematic_ && b->useGravity_) {
    r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(ToBt(gravity_));
  } else {
    // Without this flag, the world's own gravity would overwrite the zero set on the next line
    // when the body is added or world gravity changes.
    r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(btVector3(0, 0, 0));
  }
  if (b->mode_ != CollisionDetectionMode::Discrete && b->proxy_->convexDirect &&
      b->proxy_->inscribedRadius > 0.f) {
    // An inscribed radius of 0.5 gives a motion threshold of 0.25 per step and a swept sphere of
    // 0.4, which stays inside the shape. A threshold of zero, as below, turns continuous detection
    // off.
    r->setCcdMotionThreshold(0.5f * b->proxy_->inscribedRadius);
    r->setCcdSweptSphereRadius(0.8f * b->proxy_->inscribedRadius);
  } else {
    r->setCcdMotionThreshold(0.f);
    r->setCcdSweptSphereRadius(0.f);
  }
  r->activate(true);
  b->proxy_->kindDirty = false;
}

void PhysicsWorld::AddToBullet(btCollisionObject* o, bool isBody, uint32_t group, uint32_t mask) {
  // The casts keep the bits: layer 31 becomes the sign bit, and ProxyPasses casts back before
  // testing.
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
    // The user pointer holds a Rigidbody for bodies and a Collider for standalone objects, so
    // isBody must match the object or the cast yields the wrong type.
    BodyGroupMask(static_cast<Rigidbody*>(o->getUserPointer()), group, mask);
  } else {
    group = GroupOf(static_cast<Collider*>(o->getUserPointer()));
    mask = MaskOfGroup(group);
  }
  AddToBullet(o, isBody, group, mask);
}

}  // namespace eng
