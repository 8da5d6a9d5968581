// PhysicsWorld: the per-scene Bullet world (a SceneSystem, made on first use by the scene's
// colliders and bodies). It owns a proxy per member collider and body holding that member's
// Bullet objects and bookkeeping (physics_proxies.h), so the components keep only their API. Each
// fixed step it pushes changed transforms of static and kinematic colliders, move requests and
// forces, runs one Bullet step of exactly dt, writes the poses of physics-driven bodies back to
// their transforms, then compares contacts with the previous step and calls the ContactReceiver
// components of both objects. Destruction asked for inside a callback is the scene's (deferred);
// deactivation takes the collider out at once; every handle is re-checked before each call. Depends
// on core, Bullet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
struct btOverlapFilterCallback;

namespace eng {

class Collider;
class Rigidbody;
class ContactReceiver;
struct ColliderProxy;
struct BodyProxy;

class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  void FixedStep(float dt) override;

  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  int OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
                 std::vector<Collider*>& results,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Pushes transform changes of colliders and bodies into the world without stepping.
  void SyncTransforms();
  // A stamp that changes whenever a collider on one of the mask's layers joins, leaves, moves or
  // changes shape (pending transform changes are pushed first): while it stays the same, a query
  // restricted to those layers gives the same answer. Stamps are unique across worlds.
  uint64_t QueryVersion(uint32_t layerMask);

  // The active scene's world, or null when it has none.
  static PhysicsWorld* Active();

  // Solid contacts between two kinematic bodies (neither pushes the other) are not reported
  // unless this is on; trigger contacts are reported either way.
  void SetReportKinematicContacts(bool on) { reportKinematicContacts_ = on; }
  bool reportKinematicContacts() const { return reportKinematicContacts_; }

  Scene& scene() const { return scene_; }
  size_t colliderCount() const { return colliders_.size(); }
  size_t bodyCount() const { return bodies_.size(); }
  size_t contactCount() const;  // pairs touching after the last step
  int stepCount() const { return steps_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Contact;
  struct Event;
  struct BodyChild;

  // Membership (world_membership.cpp). Join makes the member's proxy; Leave takes it back and
  // clears the member's pointer, handing the proxy to the caller to finish with.
  bool Has(const Collider* c) const;
  bool Has(const Rigidbody* b) const;
  void Join(Collider* c);
  std::unique_ptr<ColliderProxy> Leave(Collider* c);
  void Join(Rigidbody* b);
  std::unique_ptr<BodyProxy> Leave(Rigidbody* b);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);

  Rigidbody* FindBodyFor(Collider* c) const;
  void Attach(Collider* c);           // to its body, or as a static object
  void Detach(Collider* c);           // from wherever it is
  void BuildStandalone(Collider* c);  // own Bullet object (static or trigger)
  void RebuildBody(Rigidbody* b);     // shape, mass properties
  void ApplyBodyKind(Rigidbody* b);   // kinematic flag, gravity, CCD
  void AddToBullet(btCollisionObject* o, bool isBody, uint32_t group, uint32_t mask);
  void RemoveFromBullet(btCollisionObject* o, bool isBody);
  void Readd(btCollisionObject* o, bool isBody);

  // Layers (world_layers.cpp).
  uint32_t GroupOf(const Collider* c) const;
  uint32_t MaskOfGroup(uint32_t group) const;
  void BodyGroupMask(const Rigidbody* b, uint32_t& group, uint32_t& mask) const;
  void Touch(int layer);  // something on `layer` changed for queries
  void TouchBody(const Rigidbody* b);

  // Synchronisation (world_sync.cpp): Sync runs the steps below in this order; every collider
  // before every body, each list from its end (a removal swaps the last member in).
  void Sync(float dt, bool forStep);
  void EnsureSynced();
  void SyncGravity();
  void SyncLayerMatrix();
  void SyncCollider(Collider* c);
  void SyncParentAndLayer(Collider* c);
  void SyncReceivers(Collider* c);
  void SyncColliderPose(Collider* c);
  void RebuildShape(Collider* c, Vec3 scale);
  void SettleStatic(Collider* c);
  void SyncBody(Rigidbody* b, float dt, bool forStep);
  void SyncBodyPose(Rigidbody* b);
  void ApplyMoveRequests(Rigidbody* b, Vec3& targetPos, Quat& targetRot);
  void ApplyForces(Rigidbody* b);
  void ApplyDrag(Rigidbody* b, float dt);
  void SyncTriggers(Rigidbody* b, Vec3 pos, Quat rot, Vec3 targetPos, Quat targetRot);
  void WriteBack();

  // Contacts (world_contacts.cpp).
  void GatherContacts();
  void Dispatch();
  Collider* Resolve(const btCollisionObject* o, int index) const;
  void CollectReceivers(GameObject* go, GameObject* bodyObject);

  Scene& scene_;
  btDefaultCollisionConfiguration* config_;  // shared by every world, never freed
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  // Members and their proxies, index for index (a member's proxy knows its index).
  std::vector<Collider*> colliders_;
  std::vector<std::unique_ptr<ColliderProxy>> colliderProxies_;
  std::vector<Rigidbody*> bodies_;
  std::vector<std::unique_ptr<BodyProxy>> bodyProxies_;
  std::vector<Contact> previous_, current_;
  std::vector<Event> events_;
  struct ReceiverRef {
    Ref<Component> component;
    ContactReceiver* receiver;
  };
  std::vector<ReceiverRef> receivers_;
  std::vector<GameObject*> scratchObjects_;
  // Lists reused by AddBody and RebuildBody, so that building a piece's bodies does not allocate
  // one list per body.
  std::vector<Collider*> scratchColliders_;
  std::vector<BodyChild> scratchKids_;

  std::array<uint64_t, 32> layerStamp_{};
  uint32_t matrixVersion_ = 0;
  uint32_t nextEpoch_ = 1;
  bool dirty_ = true;  // something joined or a step ran since the last sync
  bool stepping_ = false;
  bool reportKinematicContacts_ = false;
  int steps_ = 0;
  Vec3 gravity_{0.f};
};

}  // namespace eng
