// The cream field's layout maths: where a leg's balls go, which of them get a hair, where the wide
// gap of a two-strip field opens, and the fence boxes around the field. Pure arithmetic on the
// generator's position and the shared random generator, so it can be checked without a scene;
// CreamGenerator turns the result into objects. Depends on platform/core maths and Random only.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/random.h"

namespace game {

// The upload arrays of the cream material hold this many balls; a field never lays out more.
inline constexpr int kMaxCreamBalls = 256;

struct CreamLayoutParams {
  int xSize = 0;           // balls per row (across the leg)
  int zSize = 0;           // rows (along the leg)
  int strips = 1;          // 1, 2 or 3 strips of cream, with wide gaps between them
  float separation = 0.f;  // where the first gap falls, as a fraction of zSize (a third
                           // strip's gap at twice that)
  float diameter = 0.f;
  float hairProbability = 0.f;
};

struct CreamBallSpot {
  eng::Vec3 position{0.f};
  float size = 0.f;
  bool layer10 = false;  // moved from the template's layer to layer 10
  bool hair = false;
  int hairYaw = 0;  // whole degrees in [-180, 180), only drawn when `hair`
};

struct CreamFenceBox {
  eng::Vec3 center{0.f};
  eng::Vec3 size{0.f};
};

struct CreamLayout {
  eng::Vec3 start{0.f};  // S: the generator's position after its shift toward -X
  float maxX = 0.f;      // right edge of the widest row
  int rows = 0;          // rows actually laid out (fewer than zSize when capped)
  std::vector<CreamBallSpot> balls;
  CreamFenceBox left, right, near;
};

// How far the generator moves itself toward -X before laying out (a positive distance).
float CreamShiftX(int xSize, float diameter);

// The row after which a two-strip field opens its wide gap: trunc(separation * zSize).
int CreamStripGapRow(float separation, int zSize);

// Lays the field out from S = `start` (the already shifted generator position). Draws, per ball:
// size, layer chance, hair chance, and the hair's yaw when a hair is made; then the row gap at the
// end of each row. Rows that would take the field beyond kMaxCreamBalls are left out.
CreamLayout LayOutCream(const CreamLayoutParams& p, eng::Vec3 start, eng::Random& random);

}  // namespace game
