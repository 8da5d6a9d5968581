// Collider: the base of the shape components (box, sphere, capsule, mesh). A collider belongs to
// the nearest enabled Rigidbody on its object or above it; without one it is static. Enabling and
// disabling (the component or its object) adds it to or removes it from the scene's PhysicsWorld.
// Layer and tag are the object's. Geometry queries (bounds, ClosestPoint) read the transform as it
// is now, not as of the last step. Depends on core and Bullet (privately).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

class btCollisionShape;

namespace eng {

class PhysicsWorld;
class Rigidbody;
struct ColliderProxy;

// World placement of a collider's object: position, rotation and lossy scale.
struct ColliderPose {
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 scale{1.f};
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value);

  // World-space axis-aligned bounds of the shape.
  Bounds bounds() const;
  // The point of the shape nearest to `point`; `point` itself when it lies inside.
  Vec3 ClosestPoint(Vec3 point) const;
  // ClosestPoint of `count` points at once for a placement read once with pose(): the same
  // points, with what the shape derives from its placement worked out once for the batch.
  void ClosestPoints(const ColliderPose& pose, const Vec3* points, Vec3* out, size_t count) const;

  // The rigid body this collider moves with, or null when it is static (or not in a world).
  Rigidbody* attachedRigidbody() const;
  int layer() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  // Present in a PhysicsWorld (enabled, object active and not destroyed).
  bool inWorld() const { return proxy_ != nullptr; }

  ColliderPose pose() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // A shape parameter changed: rebuild before the next step or query.
  void MarkShapeDirty();

  // Shapes are built in the collider object's frame, rotated but scaled into world units; the
  // centre is the offset of the shape's origin in that frame (already scaled).
  virtual std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, Vec3& centerOffset) const = 0;
  virtual Bounds ComputeBounds(const ColliderPose& p) const = 0;
  virtual Vec3 ComputeClosestPoint(const ColliderPose& p, Vec3 point) const = 0;
  // One point after the other unless a shape can do better.
  virtual void ComputeClosestPoints(const ColliderPose& p, const Vec3* points, Vec3* out,
                                    size_t count) const;
  virtual float Volume(Vec3 scale) const = 0;
  // Radius of a sphere that fits inside the shape (continuous collision detection).
  virtual float InscribedRadius(Vec3 scale) const = 0;
  virtual bool convexShape() const { return true; }

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;

  bool isTrigger_ = false;
  ColliderProxy* proxy_ = nullptr;  // the world's state for this collider while it is a member
};

}  // namespace eng
