// Mesh: a runtime triangle mesh shared between filters and renderers through std::shared_ptr.
// Positions, normals, texture coordinates, triangle lists (one per sub-mesh, drawn with the
// renderer's material of the same slot), blend shapes (per-vertex position and normal offsets,
// applied by SkinnedMeshRenderer with weights 0..100) and the local bounding box.
// Plain data: no GL here. The GL backend re-uploads a mesh whenever version() has changed.
//
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to; that is
// clockwise as seen from its front in this engine's left-handed screen picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/math.h"

namespace eng {

struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaVertices;  // full offset at weight 100
  std::vector<Vec3> deltaNormals;   // empty, or one per vertex
};

class Mesh {
 public:
  Mesh() { Touch(); }
  explicit Mesh(std::string name) : name(std::move(name)) { Touch(); }

  std::string name;
  // A closed surface seen only from outside (a box, a sphere, a leg): the GL backend culls its
  // back faces. Open ones (a plane, a strip) are drawn from both sides, as by default.
  bool closed = false;

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  const std::vector<Color>& colors() const { return colors_; }
  // Copies in place: setting arrays of an unchanged length allocates nothing. Bounds follow the
  // positions.
  void SetVertices(std::span<const Vec3> v);
  // The same with bounds the caller already knows (they must hold every position).
  void SetVertices(std::span<const Vec3> v, const Bounds& bounds);
  void SetNormals(std::span<const Vec3> n);
  void SetUVs(std::span<const Vec2> uv);
  void SetColors(std::span<const Color> c);

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  // Triangle indices of one sub-mesh, three per triangle. Indices must be < vertexCount();
  // a list that breaks this (or a negative sub-mesh) is the caller's mistake: ENG_ASSERT, and in
  // release SetTriangles drops it rather than keep bad indices.
  const std::vector<uint32_t>& triangles(int subMesh = 0) const;
  void SetTriangles(std::span<const uint32_t> indices, int subMesh = 0);
  // Every sub-mesh's indices, one after another.
  void GetAllTriangles(std::vector<uint32_t>& out) const;

  // Area-weighted average of the normals of the triangles around each vertex; a vertex that no
  // triangle uses gets (0, 1, 0). Reuses the normal array: nothing is allocated once its size
  // matches.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  // A hint that the mesh changes often (the GL backend then streams it).
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }

  int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  // Adds a shape with one position offset per vertex (normal offsets optional). A shape whose
  // arrays do not match vertexCount() is refused with an error. Returns the shape's index or -1.
  int AddBlendShapeFrame(std::string shapeName, std::span<const Vec3> deltaVertices,
                         std::span<const Vec3> deltaNormals = {});
  const BlendShape& GetBlendShape(int index) const { return blendShapes_[index]; }
  int GetBlendShapeIndex(std::string_view shapeName) const;  // -1 if absent
  void ClearBlendShapes();
  // positions/normals := the mesh's arrays plus weight[i] / 100 × shape i's offsets. Weights
  // beyond `weights.size()` count as 0. Reuses the output arrays' storage.
  void ApplyBlendShapes(std::span<const float> weights, std::vector<Vec3>& positions,
                        std::vector<Vec3>& normals) const;

  // Empties every array and sub-mesh (one empty sub-mesh remains).
  void Clear();

  // Changes on every change, and differs between any two meshes (a process-wide counter), so
  // the GL backend can tell an unchanged mesh from a new one at the same address.
  uint64_t version() const { return version_; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<std::vector<uint32_t>> subMeshes_{1};
  std::vector<BlendShape> blendShapes_;
  Bounds bounds_;
  bool dynamic_ = false;
  void Touch();
  uint64_t version_ = 0;
};

}  // namespace eng
