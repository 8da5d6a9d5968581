// MeshCollider: a triangle mesh given as plain vertex and index arrays (CollisionMesh, shared
// between colliders), used either as its convex hull (`convex`) or as the triangles themselves.
// Non-convex meshes suit static and kinematic colliders; on a physics-driven body or as a trigger
// the hull is used instead (with a warning), as the triangles enclose no volume. ClosestPoint of a
// non-convex mesh is the nearest point of its surface (there is no inside).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace eng {

class CollisionMesh {
 public:
  // Triangles as index triples; triples naming a missing vertex are dropped with an error.
  CollisionMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles);
  ~CollisionMesh();
  CollisionMesh(const CollisionMesh&) = delete;
  CollisionMesh& operator=(const CollisionMesh&) = delete;

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& triangles() const { return triangles_; }
  Bounds localBounds() const { return bounds_; }
  bool empty() const { return triangles_.empty(); }

  // Convex hull of the vertices: its corner points and its faces as index triples into them.
  struct Hull {
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
  };
  const Hull& hull() const;
  // Bounding-volume tree over the triangles, built once and shared by every collider.
  btBvhTriangleMeshShape* triangleShape() const;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> triangles_;
  std::vector<int> btIndices_;
  Bounds bounds_;
  mutable std::unique_ptr<Hull> hull_;
  mutable std::unique_ptr<btTriangleIndexVertexArray> arrays_;
  mutable std::unique_ptr<btBvhTriangleMeshShape> bvh_;
};

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
  void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles);
  bool convex() const { return convex_; }
  void SetConvex(bool value);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, Vec3& centerOffset) const override;
  Bounds ComputeBounds(const ColliderPose& p) const override;
  Vec3 ComputeClosestPoint(const ColliderPose& p, Vec3 point) const override;
  float Volume(Vec3 scale) const override;
  float InscribedRadius(Vec3 scale) const override;
  bool convexShape() const override;

 private:
  bool UsesHull() const;
  // Hull corners scaled to world units, with an outward plane per face; rebuilt per scale.
  struct ScaledHull {
    Vec3 scale{0.f};
    std::vector<Vec3> points;
    std::vector<Vec4> planes;  // xyz normal, w offset: inside when dot(n, p) <= w
  };
  const ScaledHull& scaledHull(Vec3 scale) const;

  std::shared_ptr<const CollisionMesh> mesh_;
  bool convex_ = false;
  mutable ScaledHull scaled_;
};

}  // namespace eng
