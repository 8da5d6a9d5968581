#include "game/shaving/cream_layout.h"

#include <algorithm>

namespace game {

float CreamShiftX(int xSize, float diameter) {
  return 1.2f * diameter * (1.f + static_cast<float>(xSize) * 0.5f);
}

int CreamStripGapRow(float separation, int zSize) {
  return static_cast<int>(separation * static_cast<float>(zSize));
}

CreamLayout LayOutCream(const CreamLayoutParams& p, eng::Vec3 start, eng::Random& random) {
  CreamLayout out;
  out.start = start;
  out.maxX = start.x;
  const float d = p.diameter;
  const int xSize = std::clamp(p.xSize, 0, kMaxCreamBalls);
  // Whole rows only, so a capped field still looks like the others, just shorter.
  int rows = std::max(p.zSize, 0);
  if (xSize > 0) rows = std::min(rows, kMaxCreamBalls / xSize);
  out.rows = rows;
  out.balls.reserve(static_cast<size_t>(xSize) * static_cast<size_t>(rows));
  const int gapRow = CreamStripGapRow(p.separation, p.zSize);
  // A third strip opens a second gap, at twice the share of the first.
  const int secondGapRow = p.strips >= 3 ? CreamStripGapRow(2.f * p.separation, p.zSize) : -1;

  eng::Vec3 c = start;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < xSize; ++j) {
      CreamBallSpot b;
      b.size = random.Range(0.8f * d, 1.2f * d);
      c.x += 0.7f * b.size;
      b.position = c;
      b.layer10 = random.Value() < 0.5f;
      c.x += b.size;
      out.maxX = std::max(out.maxX, c.x);
      const float r = random.Value();
      if (j != 0 && r < p.hairProbability && j < xSize - 1) {
        b.hair = true;
        b.hairYaw = random.Range(-180, 180);
      }
      out.balls.push_back(b);
    }
    c.x = start.x;
    if ((p.strips >= 2 && i == gapRow) || i == secondGapRow)
      c.z += random.Range(13.f * d, 15.f * d);
    else
      c.z += random.Range(1.5f * d, 2.f * d);
  }

  // The fence: both sides of the field from well behind its first row to far beyond it, and the
  // near side the razor comes from. Sizes follow the field's own length and width.
  const float zLen = d * static_cast<float>(rows);
  const float sideZ = start.z + zLen / 1.5f * 2.8f;
  out.left.center = eng::Vec3(start.x - 0.6f * d - 0.5f, start.y, sideZ);
  out.left.size = eng::Vec3(1.f, 2.f, 3.f * (out.left.center.z - start.z));
  out.right.center = eng::Vec3(out.maxX + 0.5f, start.y, sideZ);
  out.right.size = eng::Vec3(1.f, 2.f, 3.f * (out.right.center.z - start.z));
  out.near.center = eng::Vec3((out.maxX + start.x) / 2.f, start.y, start.z - 0.8f * d - 0.5f);
  out.near.size = eng::Vec3(out.maxX - start.x, 2.f, 1.f);
  return out;
}

}  // namespace game
