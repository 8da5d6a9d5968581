// Ready-made meshes for scenes built in code: sizes follow the usual unit primitives (a sphere of
// diameter 1, a unit cube, a 1x1 quad facing -Z, a plane in the XZ plane facing +Y), all centred
// on the origin, with outward normals and texture coordinates. The solids (sphere, box, cylinder,
// capsule) are marked closed (mesh.h); the quad and the plane are not.
#pragma once

#include <memory>

#include "platform/render/mesh.h"

namespace eng {

namespace Primitives {
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
std::shared_ptr<Mesh> Box(Vec3 size = Vec3(1.f));
std::shared_ptr<Mesh> Quad(Vec2 size = Vec2(1.f));
// A grid of cellsX × cellsZ quads spanning `size`, facing +Y.
std::shared_ptr<Mesh> Plane(Vec2 size = Vec2(10.f), int cellsX = 10, int cellsZ = 10);
// Along Y, height `height`, capped.
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
// Along Y, total height `height`, hemispherical ends.
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.f, int segments = 24,
                              int rings = 8);
}  // namespace Primitives

}  // namespace eng
