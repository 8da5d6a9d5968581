// Contacts: the touching pairs read from Bullet's manifolds after a step, compared with the
// previous step's into begin and end events, and dispatched to the ContactReceiver components of
// both objects, every handle re-checked before each call.
#include <algorithm>

#include "platform/physics/contact_receiver.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_proxies.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_internal.h"

namespace eng {

using namespace bt;

namespace {

uint64_t PairKey(InstanceId lo, InstanceId hi) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint32_t>(hi);
}

}  // namespace

Collider* PhysicsWorld::Resolve(const btCollisionObject* o, int index) const {
  void* p = o->getUserPointer();
  if (!p) return nullptr;
  if (o->getUserIndex() & kIsBody) {
    auto* b = static_cast<Rigidbody*>(p);
    if (b->proxy_->solids.empty()) return nullptr;
    if (b->proxy_->direct || index < 0 || index >= static_cast<int>(b->proxy_->solids.size()))
      return b->proxy_->solids[0];
    return b->proxy_->solids[static_cast<size_t>(index)];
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
    if (!ca->proxy_->wantsContacts && !cb->proxy_->wantsContacts) continue;
    // A body's proxy carries all its colliders' layers; check the two colliders themselves.
    if (!(Physics::GetLayerCollisionMask(ca->proxy_->cachedLayer) &
          LayerBit(cb->proxy_->cachedLayer)))
      continue;
    Vec3 point = ToVec(pt.getPositionWorldOnB());
    Vec3 normal = ToVec(pt.m_normalWorldOnB);  // from b toward a
    if (ca->GetInstanceID() > cb->GetInstanceID()) {
      std::swap(ca, cb);
      normal = -normal;
    }
    current_.push_back(Contact{PairKey(ca->GetInstanceID(), cb->GetInstanceID()), ca, cb,
                               ca->proxy_->epoch, cb->proxy_->epoch, trigger, point, normal,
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
    return Alive(a) && Alive(b) && a->proxy_->epoch == c.epochA && b->proxy_->epoch == c.epochB;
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

}  // namespace eng
