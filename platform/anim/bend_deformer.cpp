#include "platform/anim/bend_deformer.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool BendDeformer::AppendInputs(std::vector<float>& out) const {
  out.insert(out.end(), {angle, from, to});
  return true;
}

Vec3 BendDeformer::BendLocal(Vec3 p) const {
  const float range = to - from;
  const float total = angle * kDeg2Rad;
  if (!(range > 0.f) || total == 0.f || !std::isfinite(total)) return p;
  const float k = total / range;  // curvature: radians per unit of z
  const float r = 1.f / k;        // signed radius; the arc's centre is at (y = r, z = 0)
  const float zc = std::clamp(p.z, from, to);
  const float theta = zc * k;
  const float s = std::sin(theta), c = std::cos(theta);
  // A point at height y above the strip lies at radius (r − y) from the centre.
  Vec3 q(p.x, r - (r - p.y) * c, (r - p.y) * s);
  // Beyond the range, continue straight along the tangent (cos θ along z, sin θ along y).
  const float beyond = p.z - zc;
  q.z += beyond * c;
  q.y += beyond * s;
  return q;
}

void BendDeformer::DeformLocal(std::span<Vec3> points) const {
  for (Vec3& p : points) p = BendLocal(p);
}

}  // namespace eng
