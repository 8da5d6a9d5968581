// Transform: an object's local position, rotation and scale, its parent and ordered children,
// and the world pose derived from them. Every GameObject has exactly one, embedded in it. Each
// change stamps the transform and everything below it, so systems that mirror world poses (the
// physics world) can tell in one comparison whether a pose may have changed since they read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) { Touch(); }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = q;
    Touch();
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
  }
  Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(Vec3 e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(Vec3 localEuler) { SetLocalRotation(localRotation_ * Euler(localEuler)); }

  Transform* parent() const { return parent_; }
  // Re-parents (nullptr: to the scene root). worldPositionStays keeps the world pose; otherwise
  // the local pose is kept and the world pose follows the new parent.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  // Room for `n` children in all, so a builder that knows how many it adds grows the list once.
  void ReserveChildren(size_t n) { children_.reserve(n); }
  int GetSiblingIndex() const;
  Transform* Find(std::string_view name) const;  // a direct child by name
  Transform* root();
  bool IsChildOf(const Transform* other) const;  // self counts

  // Stamp of the last change that may have moved this transform in the world: its own local
  // pose, its parent, or any of its ancestors'. Stamps only grow, and are unique in the process.
  uint64_t changeStamp() const { return stamp_; }

 private:
  friend class GameObject;
  friend class Scene;
  void DetachForDestroy();
  void Touch();  // stamps this transform and every one below it
  void NotifyParentChanged();  // OnTransformParentChanged down the hierarchy

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  uint64_t stamp_ = 0;
};

}  // namespace eng
