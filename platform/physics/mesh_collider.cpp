/*
 * Holds triangle meshes for collision and turns them into Bullet shapes, bounds and nearest
 * points. A CollisionMesh filters its input once, then builds the convex hull and the triangle
 * tree on first demand and keeps them for every collider sharing it. A MeshCollider adds its own
 * scale: BuildShape chooses hull or triangles through UsesHull, while the nearest-point query
 * looks at convex_ alone. The scaled hull is a one-entry cache used by both, and it must be
 * dropped when the mesh changes.
 */
#include "platform/physics/mesh_collider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_util.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape_math.h"

namespace eng {

// ---- CollisionMesh ----------------------------------------------------------------------------

CollisionMesh::CollisionMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles)
    : vertices_(std::move(vertices)) {
  // Counts indices, not triangles: 8 indices leave 2 over, and a triple with a missing vertex adds
  // 3 more, making 5.
  size_t dropped = triangles.size() % 3;
  triangles_.reserve(triangles.size() - dropped);
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) {
      dropped += 3;
      continue;
    }
    triangles_.insert(triangles_.end(), {a, b, c});
  }
  if (dropped)
    Log::Error("CollisionMesh: dropped " + std::to_string(dropped) +
               " indices that do not form triangles of existing vertices");
  // The bounds cover every vertex, even those no kept triangle uses.
  if (!vertices_.empty()) {
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (Vec3 v : vertices_) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
  }
}

CollisionMesh::~CollisionMesh() = default;

// Computes the hull on the first call and returns the stored one afterwards. The empty Hull is
// stored before the size check, so a mesh with fewer than three vertices gets an empty result that
// is cached too.
const CollisionMesh::Hull& CollisionMesh::hull() const {
  if (hull_) return *hull_;
  hull_ = std::make_unique<Hull>();
  if (vertices_.size() < 3) return *hull_;
  btConvexHullComputer hc;
  hc.compute(&vertices_[0].x, static_cast<int>(sizeof(Vec3)), static_cast<int>(vertices_.size()),
             0.f, 0.f);
  for (int i = 0; i < hc.vertices.size(); ++i) hull_->points.push_back(bt::ToVec(hc.vertices[i]));
  for (int f = 0; f < hc.faces.size(); ++f) {
    const btConvexHullComputer::Edge* start = &hc.edges[hc.faces[f]];
    const btConvexHullComputer::Edge* e = start->getNextEdgeOfFace();
    uint32_t first = static_cast<uint32_t>(start->getSourceVertex());
    // Fan out the face polygon.
    while (e->getNextEdgeOfFace() != start) {
      hull_->triangles.insert(hull_->triangles.end(),
                              {first, static_cast<uint32_t>(e->getSourceVertex()),
                               static_cast<uint32_t>(e->getTargetVertex())});
      e = e->getNextEdgeOfFace();
    }
  }
  return *hull_;
}

// Bullet's index array points into btIndices_ and vertices_ without copying, so neither may change
// or reallocate once the tree exists. A mesh without triangles returns null.
btBvhTriangleMeshShape* CollisionMesh::triangleShape() const {
  if (bvh_ || triangles_.empty()) return bvh_.get();
  auto& idx = const_cast<std::vector<int>&>(btIndices_);
  idx.assign(triangles_.begin(), triangles_.end());
  arrays_ = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(triangles_.size() / 3), idx.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertices_.size()), const_cast<float*>(&vertices_[0].x),
      static_cast<int>(sizeof(Vec3)));
  bvh_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
  return bvh_.get();
}

// ---- MeshCollider -----------------------------------------------------------------------------

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
  mesh_ = std::move(mesh);
  // The cache is keyed by scale only; without this reset a new mesh at the same scale would get
  // the old mesh's corners.
  scaled_ = ScaledHull{};
  MarkShapeDirty();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles) {
  SetSharedMesh(std::make_shared<CollisionMesh>(std::move(vertices), std::move(triangles)));
}

void MeshCollider::SetConvex(bool value) {
  convex_ = value;
  MarkShapeDirty();
}

// The answer depends on the attached body as well as on the collider's own flags. Outside a world
// there is no attached body, so only convex_ and the trigger flag count.
bool MeshCollider::UsesHull() const {
  if (convex_ || isTrigger()) return true;
  const Rigidbody* b = attachedRigidbody();
  return b && !b->isKinematic();
}

bool MeshCollider::convexShape() const { return UsesHull(); }

const MeshCollider::ScaledHull& MeshCollider::scaledHull(Vec3 scale) const {
  // Empty points never count as a hit, which keeps the initial zero scale from matching a real
  // zero scale. The returned reference is overwritten by a call with another scale.
  if (scaled_.scale == scale && !scaled_.points.empty()) return scaled_;
  scaled_ = ScaledHull{};
  scaled_.scale = scale;
  if (!mesh_) return scaled_;
  const CollisionMesh::Hull& h = mesh_->hull();
  Vec3 centroid(0.f);
  for (Vec3 p : h.points) {
    scaled_.points.push_back(p * scale);
    centroid += p * scale;
  }
  if (!h.points.empty()) centroid /= static_cast<float>(h.points.size());
  for (size_t i = 0; i + 2 < h.triangles.size(); i += 3) {
    Vec3 a = scaled_.points[h.triangles[i]], b = scaled_.points[h.triangles[i + 1]],
         c = scaled_.points[h.triangles[i + 2]];
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // A triangle without area has no normal, so it adds no plane; planes can be fewer than
    // triangles.
    if (len <= 0.f) continue;
    n /= len;
    // A mirroring scale reverses the winding, so the normal is turned away from the centroid
    // instead of relying on corner order. The top of a unit cube around the origin gives normal
    // (0, 1, 0) and offset 0.5.
    if (glm::dot(n, centroid - a) > 0.f) n = -n;
    scaled_.planes.emplace_back(n, glm::dot(n, a));
  }
  return scaled_;
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(Vec3 scale, Vec3& centerOffset) const {
  centerOffset = Vec3(0.f);
  if (!mesh_ || mesh_->empty()) return nullptr;
  if (UsesHull()) {
    if (!convex_)
      Log::Warning("MeshCollider on " + gameObject().name() +
                   ": non-convex meshes cannot be triggers or physics-driven; using the hull");
    const ScaledHull& h = scaledHull(scale);
    // Fewer than four corners cannot enclose a volume, so no shape is made.
    if (h.points.size() < 4) return nullptr;
    // Bullet rounds a hull by its margin: shrink the hull by that much so the surface stays put.
    Vec3 ext = mesh_->localBounds().extents * glm::abs(scale);
    // One centimetre at most, less for thin meshes: a smallest half extent of 0.02 gives 0.002.
    float margin = std::min(0.01f, 0.1f * std::min({ext.x, ext.y, ext.z}));
    btConvexHullComputer hc;
    float shift = hc.compute(&h.points[0].x, static_cast<int>(sizeof(Vec3)),
                             static_cast<int>(h.points.size()), margin, 0.25f);
    auto shape = std::make_unique<btConvexHullShape>();
    if (hc.vertices.size() >= 4 && shift > 0.f) {
      for (int i = 0; i < hc.vertices.size(); ++i) shape->addPoint(hc.vertices[i], false);
      // The clamp of 0.25 can make the actual shrink smaller than asked, so the margin is the
      // returned shift. If shrinking fails, the full-size corners are used with no margin.
      shape->setMargin(shift);
    } else {
      for (Vec3 p : h.points) shape->addPoint(bt::ToBt(p), false);
      shape->setMargin(0.f);
    }
    // The points were added without updating the local box, so it is computed once here, after the
    // margin is set.
    shape->recalcLocalAabb();
    return shape;
  }
  btBvhTriangleMeshShape* bvh = mesh_->triangleShape();
  if (!bvh) return nullptr;
  return std::make_unique<btScaledBvhTriangleMeshShape>(bvh, bt::ToBt(glm::abs(scale)));
}

Bounds MeshCollider::ComputeBounds(const ColliderPose& p) const {
  if (!mesh_ || mesh_->vertices().empty()) return Bounds{p.position, Vec3(0.f)};
  Bounds local = mesh_->localBounds();
  Bounds b;
  // The centre keeps the sign of the scale and the extents drop it: x from 0 to 2 at scale -2
  // gives centre -2 and extent 2, which is -4 to 0.
  b.center = p.position + p.rotation * (local.center * p.scale);
  b.extents = shape::RotatedExtents(p.rotation, local.extents * glm::abs(p.scale));
  return b;
}

Vec3 MeshCollider::ComputeClosestPoint(const ColliderPose& p, Vec3 point) const {
  if (!mesh_ || mesh_->vertices().empty()) return point;
  // Only rotation and position are undone. Scaling the vertices rather than dividing q keeps
  // distances in world units under uneven scale and avoids dividing by zero.
  Vec3 q = glm::inverse(p.rotation) * (point - p.position);  // scaled local frame
  Vec3 best = q;
  float bestD = std::numeric_limits<float>::max();
  if (convex_) {
    const ScaledHull& h = scaledHull(p.scale);
    bool inside = !h.planes.empty();
    for (const Vec4& pl : h.planes)
      if (glm::dot(Vec3(pl), q) - pl.w > 1e-6f) {
        inside = false;
        break;
      }
    if (inside) return point;
    // The scaled points keep the hull's order, so the unscaled hull's indices fit them.
    const auto& tris = mesh_->hull().triangles;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      Vec3 c = shape::ClosestOnTriangle(q, h.points[tris[i]], h.points[tris[i + 1]],
                                        h.points[tris[i + 2]]);
      float d = glm::dot(c - q, c - q);
      if (d < bestD) {
        bestD = d;
        best = c;
      }
    }
  } else {
    // Triangles enclose no volume here: the nearest point of the surface.
    const auto& v = mesh_->vertices();
    const auto& t = mesh_->triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      Vec3 c = shape::ClosestOnTriangle(q, v[t[i]] * p.scale, v[t[i + 1]] * p.scale,
                                        v[t[i + 2]] * p.scale);
      float d = glm::dot(c - q, c - q);
      if (d < bestD) {
        bestD = d;
        best = c;
      }
    }
  }
  // No triangle was compared, so there is no surface to answer with and the point comes back
  // unchanged.
  if (bestD == std::numeric_limits<float>::max()) return point;
  return p.position + p.rotation * best;
}

// Uses the volume of the scaled bounding box, not of the mesh: size (2, 1, 1) at scale 2 gives 4 *
// 2 * 2 = 16.
float MeshCollider::Volume(Vec3 scale) const {
  if (!mesh_) return 0.f;
  Vec3 s = mesh_->localBounds().size() * glm::abs(scale);
  return s.x * s.y * s.z;
}

float MeshCollider::InscribedRadius(Vec3 scale) const {
  if (!mesh_) return 0.f;
  Vec3 e = mesh_->localBounds().extents * glm::abs(scale);
  // Half the smallest half extent of the scaled box: extents (2, 1, 1) give 0.5.
  return 0.5f * std::min({e.x, e.y, e.z});
}

}  // namespace eng
