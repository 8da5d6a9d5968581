#include "game/scenes/final_piece_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/scenes/leg_mesh.h"

namespace game {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float kPi = 3.14159265358979f;
// The leg's sections are ellipses about this much flatter than wide.
constexpr float kLegFlatness = 0.475f;

struct Grid {
  int rows, cols;
  uint32_t at(int i, int j) const { return static_cast<uint32_t>(i * cols + j); }
};

// Triangles of a rows × cols grid starting at vertex `first`; faces +cross(row, col) when `up`.
void GridTriangles(const Grid& g, uint32_t first, bool up, std::vector<uint32_t>& out) {
  for (int i = 0; i + 1 < g.rows; ++i)
    for (int j = 0; j + 1 < g.cols; ++j) {
      const uint32_t a = first + g.at(i, j), b = first + g.at(i + 1, j);
      const uint32_t c = first + g.at(i, j + 1), d = first + g.at(i + 1, j + 1);
      if (up)
        out.insert(out.end(), {a, b, c, c, b, d});
      else
        out.insert(out.end(), {a, c, b, c, d, b});
    }
}

}  // namespace

float LegSurfaceY(float x, float z) {
  const float hw = LegHalfWidth(z);
  const float hh = kLegFlatness * hw;
  const float s = std::clamp(x / hw, -1.f, 1.f);
  return LegTopY(z) - hh + hh * std::sqrt(1.f - s * s);
}

std::shared_ptr<eng::Mesh> MakeWaxMesh(const WaxShape& w) {
  // Rows along z (an odd count, so one row sits on the centre), columns across.
  const Grid g{61, 15};
  const int n = g.rows * g.cols;
  const Vec3 origin(0.f, LegTopY(w.centreZ), w.centreZ);
  std::vector<Vec3> v(static_cast<size_t>(2 * n));
  std::vector<Vec2> uv(v.size());
  std::vector<Vec3> dollop(v.size(), Vec3(0.f)), forward(v.size(), Vec3(0.f)),
      back(v.size(), Vec3(0.f));

  // A point of the top (or the underside) at row parameter u (-1..1) and column s (-1..1) for a
  // layer that reaches `reach` either side of the centre.
  auto point = [&](float u, float s, float reach, bool top) {
    const float z = w.centreZ + u * reach;
    const float x = s * w.halfWidth;
    // Thin at the rim and at both ends, so top and underside meet in a soft edge.
    const float rim = std::sqrt(std::max(0.f, 1.f - s * s));
    const float ends = std::sqrt(std::max(0.f, 1.f - std::pow(std::fabs(u), 8.f)));
    const float y = LegSurfaceY(x, z) + (top ? w.thickness * rim * ends + 0.004f : 0.002f);
    return Vec3(x, y, z) - origin;
  };

  for (int layer = 0; layer < 2; ++layer) {
    const bool top = layer == 0;
    for (int i = 0; i < g.rows; ++i) {
      const float u = -1.f + 2.f * static_cast<float>(i) / static_cast<float>(g.rows - 1);
      for (int j = 0; j < g.cols; ++j) {
        const float s = -1.f + 2.f * static_cast<float>(j) / static_cast<float>(g.cols - 1);
        const size_t k = static_cast<size_t>(layer * n) + g.at(i, j);
        v[k] = point(u, s, w.puddle, top);
        uv[k] = Vec2(0.5f + 0.5f * s, 0.5f + 0.5f * u);
        const Vec3 spread = point(u, s, w.length, top) - v[k];
        if (u > 0.f) forward[k] = spread;
        if (u < 0.f) back[k] = spread;
        if (top) dollop[k] = Vec3(0.f, 0.16f * (1.f - s * s) * (1.f - u * u), 0.f);
      }
    }
  }
  std::vector<uint32_t> tris;
  GridTriangles(g, 0, true, tris);
  GridTriangles(g, static_cast<uint32_t>(n), false, tris);

  auto mesh = std::make_shared<eng::Mesh>("Wax");
  mesh->SetVertices(v);
  mesh->SetUVs(uv);
  mesh->SetTriangles(tris);
  mesh->RecalculateNormals();
  mesh->AddBlendShapeFrame("Dollop", dollop);
  mesh->AddBlendShapeFrame("SpreadForward", forward);
  mesh->AddBlendShapeFrame("SpreadBack", back);
  // Bounds of the widest spread, so the spread wax is never culled.
  mesh->RecalculateBounds();
  mesh->MarkDynamic();
  return mesh;
}

std::shared_ptr<eng::Mesh> MakeSpatulaMesh(float bladeWidth, float height) {
  // The outline in the (z, y) plane, counter-clockwise seen from +X: a wide blade with rounded
  // corners narrowing into a handle with a round end. Widths shrink upward, so it is convex.
  const float half = 0.5f * bladeWidth;
  const float handle = 0.13f;
  const float corner = 0.06f;
  const float bladeTop = 0.42f;
  const float neck = 0.75f;
  std::vector<Vec2> outline;
  auto arc = [&](Vec2 c, float r, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
      const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
      outline.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
  };
  arc(Vec2(-half + corner, corner), corner, kPi, 1.5f * kPi, 4);  // bottom left
  arc(Vec2(half - corner, corner), corner, 1.5f * kPi, 2.f * kPi, 4);
  outline.push_back(Vec2(half, bladeTop));
  outline.push_back(Vec2(handle, neck));
  arc(Vec2(0.f, height - handle), handle, 0.f, kPi, 10);  // the handle's round end
  outline.push_back(Vec2(-handle, neck));
  outline.push_back(Vec2(-half, bladeTop));

  const float t = 0.025f;  // half the thickness
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<uint32_t> tris;
  const uint32_t m = static_cast<uint32_t>(outline.size());
  // Faces: each side gets its own vertices so the edges stay crisp.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? t : -t;
    const uint32_t first = static_cast<uint32_t>(v.size());
    for (const Vec2& p : outline) {
      v.push_back(Vec3(x, p.y, p.x));
      uv.push_back(Vec2(p.x / bladeWidth + 0.5f, p.y / height));
    }
    for (uint32_t i = 1; i + 1 < m; ++i) {
      // A triangle faces cross(b - a, c - a): seen from +X the outline turns counter-clockwise.
      if (side == 0)
        tris.insert(tris.end(), {first, first + i + 1, first + i});
      else
        tris.insert(tris.end(), {first, first + i, first + i + 1});
    }
  }
  for (uint32_t i = 0; i < m; ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % m];
    const uint32_t first = static_cast<uint32_t>(v.size());
    v.insert(v.end(),
             {Vec3(t, a.y, a.x), Vec3(t, b.y, b.x), Vec3(-t, b.y, b.x), Vec3(-t, a.y, a.x)});
    uv.insert(uv.end(), 4, Vec2(0.5f));
    // Outward: away from the outline's inside.
    const Vec3 out = glm::cross(v[first + 1] - v[first], v[first + 3] - v[first]);
    const Vec3 mid(0.f, 0.5f * (a.y + b.y), 0.5f * (a.x + b.x));
    const Vec3 centre(0.f, 0.5f * height, 0.f);
    if (glm::dot(out, mid - centre) > 0.f)
      tris.insert(tris.end(), {first, first + 1, first + 3, first + 1, first + 2, first + 3});
    else
      tris.insert(tris.end(), {first, first + 3, first + 1, first + 1, first + 3, first + 2});
  }
  auto mesh = std::make_shared<eng::Mesh>("Spatula");
  mesh->closed = true;  // both faces and the edge all round
  mesh->SetVertices(v);
  mesh->SetUVs(uv);
  mesh->SetTriangles(tris);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<eng::Mesh> MakeCushionMesh(Vec3 size, float radius) {
  // A rounded rectangle outline in x-z, extruded down from y = 0 with a softly rounded top rim.
  const float hx = 0.5f * size.x - radius, hz = 0.5f * size.z - radius;
  std::vector<Vec2> outline;
  const Vec2 centres[4] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= 6; ++i) {
      const float a = 0.5f * kPi * (static_cast<float>(c) + static_cast<float>(i) / 6.f);
      outline.push_back(centres[c] + radius * Vec2(std::cos(a), std::sin(a)));
    }
  const uint32_t m = static_cast<uint32_t>(outline.size());
  const float bevel = std::min(0.12f, 0.4f * size.y);
  // Rings from the top face's edge down: inset top, rim, bottom.
  const float inset[3] = {bevel, 0.f, 0.f};
  const float ys[3] = {0.f, -bevel, -size.y};
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<uint32_t> tris;
  for (int r = 0; r < 3; ++r)
    for (const Vec2& p : outline) {
      const Vec2 d = glm::length(p) > 0.f ? glm::normalize(p) : Vec2(0.f);
      const Vec2 q = p - d * inset[r];
      v.push_back(Vec3(q.x, ys[r], q.y));
      uv.push_back(Vec2(q.x / size.x + 0.5f, q.y / size.z + 0.5f));
    }
  const uint32_t centre = static_cast<uint32_t>(v.size());
  v.push_back(Vec3(0.f));
  uv.push_back(Vec2(0.5f));
  for (uint32_t i = 0; i < m; ++i) {
    const uint32_t j = (i + 1) % m;
    // The outline runs counter-clockwise seen from +Y (x right, z up the page); faces point up.
    tris.insert(tris.end(), {centre, j, i});
    for (uint32_t r = 0; r < 2; ++r) {
      const uint32_t a = r * m + i, b = r * m + j, c = (r + 1) * m + i, d = (r + 1) * m + j;
      tris.insert(tris.end(), {a, b, c, b, d, c});
    }
  }
  auto mesh = std::make_shared<eng::Mesh>("Cushion");
  mesh->SetVertices(v);
  mesh->SetUVs(uv);
  mesh->SetTriangles(tris);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace game
