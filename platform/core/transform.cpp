/*
 * Keeps a tree of local poses and derives world values by walking up the parents on each query,
 * with nothing cached. Setters convert world input to local through the parent, then call Touch to
 * restamp the subtree. Parent and child links are raw pointers held on both sides, so they must
 * change together, as SetParent and DetachForDestroy do.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace eng {

Mat4 Transform::localToWorldMatrix() const {
  Mat4 m = TRS(localPosition_, localRotation_, localScale_);
  // Each ancestor multiplies from the left, giving root * ... * parent * local.
  for (const Transform* p = parent_; p; p = p->parent_)
    m = TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.f));
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

// A plain product per axis that takes no account of rotations between the levels.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

namespace {
uint64_t g_stamp = 0;  // transforms live on the engine's thread
}  // namespace

// The counter only grows, so a changed stamp tells of a change. Descendants are stamped too, as
// their world pose moves with this one.
void Transform::Touch() {
  stamp_ = ++g_stamp;
  for (Transform* c : children_) c->Touch();
}

void Transform::SetPosition(Vec3 p) {
  if (!parent_) {
    localPosition_ = p;
  } else {
    localPosition_ = Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.f));
  }
  Touch();
}

void Transform::SetRotation(Quat q) {
  // World is parent * local, so local is inverse(parent) * world; normalising stops rounding
  // errors from building up.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  Touch();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const {
  return Vec3(worldToLocalMatrix() * Vec4(p, 1.f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // World pose and active state must be read before the links change, as both depend on the old
  // parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = owner_->activeInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    // World scale 6 under a parent of scale 2 gives local 3. A zero parent scale cannot be divided
    // out, so the world value is kept.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  // Needed even when the local pose is kept, since the world pose follows the new parent.
  Touch();
  owner_->RefreshActive(wasActive);
  // Hooks come last, when links, pose and active state are settled.
  NotifyParentChanged();
}

void Transform::NotifyParentChanged() {
  // By index: a hook may add components or children.
  const auto& components = owner_->components();
  for (size_t i = 0; i < components.size(); ++i)
    if (!components[i]->destroyed_) components[i]->OnTransformParentChanged();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->NotifyParentChanged();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

Transform* Transform::Find(std::string_view name) const {
  // Looks at direct children only; the first match wins.
  for (Transform* c : children_)
    if (c->owner_->name() == name) return c;
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  // Starts at this transform, so it counts as its own child; SetParent relies on that to refuse
  // itself as parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Unlike SetParent, keeps no world pose, leaves the active state alone and calls no hooks.
void Transform::DetachForDestroy() {
  if (parent_) std::erase(parent_->children_, this);
  parent_ = nullptr;
  Touch();
}

}  // namespace eng
