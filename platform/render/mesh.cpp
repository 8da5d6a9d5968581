/*
 * Stores and edits the arrays of a triangle mesh. Setters copy the caller's data into member
 * vectors and end with Touch, which stamps a new version; input that is refused returns before any
 * member changes. Positions have to be set first, because triangle indices and blend shape offsets
 * are checked against the vertex count of that moment. Later position changes do not recheck them,
 * so the code that reads them guards itself again.
 */
#include "platform/render/mesh.h"

#include <atomic>
#include <cmath>

#include "platform/core/log.h"

namespace eng {

// The counter is shared by all meshes and atomic, so meshes touched on different threads still get
// different versions. Pre-increment makes the first version 1, leaving 0 as a value no touched
// mesh has.
void Mesh::Touch() {
  static std::atomic<uint64_t> counter{0};
  version_ = ++counter;
}

void Mesh::SetVertices(std::span<const Vec3> v) {
  vertices_.assign(v.begin(), v.end());
  RecalculateBounds();
  Touch();
}

void Mesh::SetVertices(std::span<const Vec3> v, const Bounds& bounds) {
  vertices_.assign(v.begin(), v.end());
  bounds_ = bounds;
  Touch();
}

void Mesh::SetNormals(std::span<const Vec3> n) {
  normals_.assign(n.begin(), n.end());
  Touch();
}

void Mesh::SetUVs(std::span<const Vec2> uv) {
  uv_.assign(uv.begin(), uv.end());
  Touch();
}

void Mesh::SetColors(std::span<const Color> c) {
  colors_.assign(c.begin(), c.end());
  Touch();
}

// Resizing keeps the index lists that remain and adds empty ones; a count below 1 becomes 1.
void Mesh::SetSubMeshCount(int count) {
  if (count < 1) count = 1;
  subMeshes_.resize(static_cast<size_t>(count));
  Touch();
}

const std::vector<uint32_t>& Mesh::triangles(int subMesh) const {
  // The method returns a reference, so the empty result needs static storage to outlive the call.
  static const std::vector<uint32_t> kNone;
  if (subMesh < 0 || subMesh >= subMeshCount()) return kNone;
  return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::SetTriangles(std::span<const uint32_t> indices, int subMesh) {
  if (!ENG_ASSERT(subMesh >= 0, "Mesh '" + name + "': negative sub-mesh index")) return;
  if (!ENG_ASSERT(indices.size() % 3 == 0,
                  "Mesh '" + name + "': triangle index count is not a multiple of 3"))
    return;
  // The whole list is checked before anything is written, so one bad index leaves the old list in
  // place.
  for (uint32_t i : indices)
    if (!ENG_ASSERT(i < vertices_.size(),
                    "Mesh '" + name + "': triangle index out of range of the vertices"))
      return;
  // Grows to fit the slot: setting sub-mesh 2 on a mesh with one gives three, with sub-mesh 1
  // empty.
  if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
  subMeshes_[static_cast<size_t>(subMesh)].assign(indices.begin(), indices.end());
  Touch();
}

void Mesh::GetAllTriangles(std::vector<uint32_t>& out) const {
  out.clear();
  for (auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
}

void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), Vec3(0.f));
  for (auto& s : subMeshes_) {
    for (size_t t = 0; t + 2 < s.size(); t += 3) {
      uint32_t a = s[t], b = s[t + 1], c = s[t + 2];
      // Indices may be stale if the positions were replaced by a shorter array after SetTriangles;
      // such triangles are skipped.
      if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
      // The unnormalised cross product weighs each face by its area.
      Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      normals_[a] += n;
      normals_[b] += n;
      normals_[c] += n;
    }
  }
  for (auto& n : normals_) {
    float len = glm::length(n);
    // The length test avoids dividing by zero for unused vertices and for those whose face normals
    // cancel out.
    n = len > 1e-20f ? n / len : Vec3(0.f, 1.f, 0.f);
  }
  Touch();
}

// Does not change the version by itself; SetVertices calls Touch after it.
void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

int Mesh::AddBlendShapeFrame(std::string shapeName, std::span<const Vec3> deltaVertices,
                             std::span<const Vec3> deltaNormals) {
  if (deltaVertices.size() != vertices_.size() ||
      (!deltaNormals.empty() && deltaNormals.size() != vertices_.size())) {
    Log::Error("Mesh '" + name + "': blend shape '" + shapeName +
               "' does not have one offset per vertex");
    return -1;
  }
  BlendShape s;
  s.name = std::move(shapeName);
  s.deltaVertices.assign(deltaVertices.begin(), deltaVertices.end());
  s.deltaNormals.assign(deltaNormals.begin(), deltaNormals.end());
  blendShapes_.push_back(std::move(s));
  Touch();
  return blendShapeCount() - 1;
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  for (int i = 0; i < blendShapeCount(); ++i)
    if (blendShapes_[static_cast<size_t>(i)].name == shapeName) return i;
  return -1;
}

void Mesh::ClearBlendShapes() {
  blendShapes_.clear();
  Touch();
}

// Starts from the base arrays and adds each shape in turn, so the shapes' order matters only for
// rounding. Weights are not clamped: 50 adds half of an offset, 150 one and a half times it.
void Mesh::ApplyBlendShapes(std::span<const float> weights, std::vector<Vec3>& positions,
                            std::vector<Vec3>& normals) const {
  positions.assign(vertices_.begin(), vertices_.end());
  normals.assign(normals_.begin(), normals_.end());
  const size_t n = vertices_.size();
  for (size_t s = 0; s < blendShapes_.size() && s < weights.size(); ++s) {
    const float w = weights[s] * 0.01f;
    if (w == 0.f) continue;
    const BlendShape& shape = blendShapes_[s];
    // The vertex count may have changed since the shape was added; offsets that no longer match
    // are left out instead of being read out of range.
    if (shape.deltaVertices.size() == n)
      for (size_t i = 0; i < n; ++i) positions[i] += shape.deltaVertices[i] * w;
    if (shape.deltaNormals.size() == n && normals.size() == n)
      for (size_t i = 0; i < n; ++i) normals[i] += shape.deltaNormals[i] * w;
  }
  // Summed offsets change the normals' length, so they are brought back to unit length. A normal
  // of almost zero length stays as it is.
  if (normals.size() == n)
    for (auto& v : normals) {
      float len = glm::length(v);
      if (len > 1e-20f) v /= len;
    }
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  // Leaves one empty sub-mesh, matching the minimum SetSubMeshCount keeps. The name, the closed
  // flag and the dynamic hint survive.
  subMeshes_.assign(1, {});
  blendShapes_.clear();
  bounds_ = Bounds();
  Touch();
}

}  // namespace eng
