/*
 * Generates meshes by collecting vertices and indices in a local Builder, then copying them into a
 * new Mesh. The shape functions compute positions, normals and texture coordinates, and pass each
 * triangle with a rough outward direction, from which Builder::Tri settles the winding. Sphere and
 * Capsule only describe a profile from top to bottom and leave the surface to Lathe; the others
 * place their vertices directly. Vertices are added before the triangles that use them, since Tri
 * reads their positions.
 */
#include "platform/render/primitives.h"

#include <cmath>
#include <vector>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// The three vertex arrays grow together in Add, so one index is valid in all of them.
struct Builder {
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> t;

  uint32_t Add(Vec3 p, Vec3 nn, Vec2 tc) {
    v.push_back(p);
    n.push_back(nn);
    uv.push_back(tc);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // A triangle that faces `outward`: flips the order if cross(b-a, c-a) points the other way.
  void Tri(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    // Only the sign of the dot product counts, so `outward` needs neither unit length nor exact
    // direction, just the correct side. A triangle without area gives 0 and keeps its order.
    Vec3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
    if (glm::dot(f, outward) < 0.f) std::swap(b, c);
    t.insert(t.end(), {a, b, c});
  }
  // Vertices go in before triangles because SetTriangles checks indices against the vertex count.
  std::shared_ptr<Mesh> Finish(const char* name, bool closed) {
    auto m = std::make_shared<Mesh>(name);
    m->closed = closed;
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUVs(uv);
    m->SetTriangles(t);
    return m;
  }
};

// A lathe of radius r(ring) and height y(ring) about Y: sphere and capsule share it.
void Lathe(Builder& b, int segments, const std::vector<Vec3>& profile /* (r, y, normal angle) */) {
  const int rings = static_cast<int>(profile.size());
  const uint32_t base = static_cast<uint32_t>(b.v.size());
  for (int i = 0; i < rings; ++i) {
    float r = profile[i].x, y = profile[i].y, phi = profile[i].z;  // phi from +Y down
    for (int s = 0; s <= segments; ++s) {
      float th = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 dir(std::sin(th), 0.f, std::cos(th));
      Vec3 nrm = Vec3(dir.x * std::sin(phi), std::cos(phi), dir.z * std::sin(phi));
      b.Add(Vec3(dir.x * r, y, dir.z * r), nrm,
            Vec2(static_cast<float>(s) / static_cast<float>(segments),
                 1.f - static_cast<float>(i) / static_cast<float>(rings - 1)));
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int i = 0; i + 1 < rings; ++i)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + static_cast<uint32_t>(i) * row + static_cast<uint32_t>(s);
      uint32_t c = a + row;
      // The normals of two opposite corners of the cell add up to a direction that points out of
      // it.
      Vec3 out = b.n[a] + b.n[c + 1];
      // On a ring of radius zero, a and a + 1 are the same point, so the triangle using both is
      // dropped. A default sphere (24 segments, 16 rings) thus has 24 triangles in its first and
      // last bands and 48 in the 14 between, 720 in all. The small threshold covers sin(pi) not
      // being exactly zero in floats.
      if (profile[i].x > 1e-6f) b.Tri(a, c, a + 1, out);
      if (profile[i + 1].x > 1e-6f) b.Tri(a + 1, c, c + 1, out);
    }
}

}  // namespace

// The angle runs from 0 at the top pole to pi at the bottom one. With rings = 1 the profile is
// just the two poles and no triangles result.
std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
  Builder b;
  std::vector<Vec3> profile;
  for (int i = 0; i <= rings; ++i) {
    float phi = kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(radius * std::sin(phi), radius * std::cos(phi), phi);
  }
  Lathe(b, segments, profile);
  return b.Finish("Sphere", true);
}

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
  Builder b;
  std::vector<Vec3> profile;
  // Half the length of the straight part: the defaults give 2 * 0.5 - 0.5 = 0.5. A height under
  // twice the radius is clamped to 0, which yields a sphere of that radius, taller than asked.
  float half = std::max(0.f, height * 0.5f - radius);
  for (int i = 0; i <= rings; ++i) {
    float phi = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(radius * std::sin(phi), half + radius * std::cos(phi), phi);
  }
  // This half starts with the equator angle again, now at -half. The two equator rings have equal
  // radius and normals, and the band Lathe puts between them is the straight side. Texture v
  // follows the ring index, not the height, so with 8 rings per half that side takes only 1/17 of
  // the range.
  for (int i = 0; i <= rings; ++i) {
    float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.emplace_back(radius * std::sin(phi), -half + radius * std::cos(phi), phi);
  }
  Lathe(b, segments, profile);
  return b.Finish("Capsule", true);
}

std::shared_ptr<Mesh> Primitives::Box(Vec3 size) {
  Builder b;
  Vec3 h = size * 0.5f;
  const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Each face has four vertices of its own, 24 in total, so normals stay flat and edges sharp.
  for (const Vec3& nrm : axes) {
    // Picks an axis not parallel to the normal, so that the cross product is a unit vector along
    // the third axis.
    Vec3 u = std::abs(nrm.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 w = glm::cross(nrm, u);
    uint32_t q[4];
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
      // The sum is a corner of the cube from -1 to 1, scaled per axis by the half size. For size
      // (2, 4, 6), the first corner of the +X face is (1, -1, -1) * (1, 2, 3) = (1, -2, -3).
      Vec3 p = (nrm + u * corners[k].x + w * corners[k].y) * h;
      q[k] = b.Add(p, nrm, (corners[k] + 1.f) * 0.5f);
    }
    b.Tri(q[0], q[1], q[2], nrm);
    b.Tri(q[0], q[2], q[3], nrm);
  }
  return b.Finish("Box", true);
}

std::shared_ptr<Mesh> Primitives::Quad(Vec2 size) {
  Builder b;
  Vec3 nrm(0, 0, -1);
  uint32_t q[4];
  const Vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (int k = 0; k < 4; ++k)
    q[k] = b.Add(Vec3(corners[k].x * size.x, corners[k].y * size.y, 0.f), nrm, corners[k] + 0.5f);
  // In corner order the cross product points to +Z, against the normal, so Tri swaps the last two
  // indices of both triangles.
  b.Tri(q[0], q[1], q[2], nrm);
  b.Tri(q[0], q[2], q[3], nrm);
  return b.Finish("Quad", false);
}

std::shared_ptr<Mesh> Primitives::Plane(Vec2 size, int cellsX, int cellsZ) {
  Builder b;
  // At least one cell each way, as the counts are divisors below.
  cellsX = std::max(1, cellsX);
  cellsZ = std::max(1, cellsZ);
  Vec3 up(0, 1, 0);
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) {
      Vec2 f(static_cast<float>(x) / static_cast<float>(cellsX),
             static_cast<float>(z) / static_cast<float>(cellsZ));
      b.Add(Vec3((f.x - 0.5f) * size.x, 0.f, (f.y - 0.5f) * size.y), up, f);
    }
  const uint32_t row = static_cast<uint32_t>(cellsX + 1);
  for (int z = 0; z < cellsZ; ++z)
    for (int x = 0; x < cellsX; ++x) {
      // Vertices lie row by row along X. With 10 cells across, a row has 11, so cell x = 3, z = 2
      // starts at 25 and its other corners are 26, 36 and 37.
      uint32_t a = static_cast<uint32_t>(z) * row + static_cast<uint32_t>(x);
      b.Tri(a, a + row, a + 1, up);
      b.Tri(a + 1, a + row, a + row + 1, up);
    }
  return b.Finish("Plane", false);
}

// Each segment adds ten vertices: four for the side and three for each cap. The rim positions are
// repeated because side normals point outward and cap normals along Y. Neighbouring side strips
// have equal normals where they meet, so the side shades smoothly.
std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
  Builder b;
  float h = height * 0.5f;
  for (int s = 0; s < segments; ++s) {
    float t0 = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    float t1 = 2.f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    Vec3 d0(std::sin(t0), 0, std::cos(t0)), d1(std::sin(t1), 0, std::cos(t1));
    float u0 = static_cast<float>(s) / static_cast<float>(segments);
    float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
    uint32_t a = b.Add(d0 * radius + Vec3(0, -h, 0), d0, {u0, 0});
    uint32_t c = b.Add(d1 * radius + Vec3(0, -h, 0), d1, {u1, 0});
    uint32_t e = b.Add(d1 * radius + Vec3(0, h, 0), d1, {u1, 1});
    uint32_t f = b.Add(d0 * radius + Vec3(0, h, 0), d0, {u0, 1});
    // d0 + d1 points through the middle of the strip. It needs at least three segments: with two,
    // the directions are opposite and the sum gives no usable side.
    b.Tri(a, c, e, d0 + d1);
    b.Tri(a, e, f, d0 + d1);
    for (float side : {-1.f, 1.f}) {
      Vec3 nrm(0, side, 0);
      uint32_t m = b.Add(Vec3(0, side * h, 0), nrm, {0.5f, 0.5f});
      // Maps the rim onto a circle around the texture's centre: direction (1, 0) goes to (1, 0.5).
      uint32_t p = b.Add(d0 * radius + Vec3(0, side * h, 0), nrm, Vec2(d0.x, d0.z) * 0.5f + 0.5f);
      uint32_t q = b.Add(d1 * radius + Vec3(0, side * h, 0), nrm, Vec2(d1.x, d1.z) * 0.5f + 0.5f);
      b.Tri(m, p, q, nrm);
    }
  }
  return b.Finish("Cylinder", true);
}

}  // namespace eng
