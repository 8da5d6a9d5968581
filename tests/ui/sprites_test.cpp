/*
 * Samples the alpha of generated sprite shapes at chosen points, and checks that asking for the
 * same shape again returns the same texture.
 */
#include <gtest/gtest.h>

#include "platform/ui/sprites.h"

namespace eng {
namespace {

// Scaling by size minus one keeps a fraction of 1 on the last pixel instead of past it; the cast
// rounds down, so 0.05 of a 128-pixel side is 6.35 and reads pixel 6.
float AlphaAt(const Texture2D& t, float fx, float fy) {  // fractions of the size, y up
  return t
      .GetPixel(static_cast<int>(fx * static_cast<float>(t.width() - 1)),
                static_cast<int>(fy * static_cast<float>(t.height() - 1)))
      .a;
}

TEST(SpritesTest, ShapesCoverWhereTheyShouldAndAreShared) {
  struct Probe {
    float x, y, alpha;
  };
  struct Case {
    const char* name;
    std::shared_ptr<Texture2D> sprite;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"rounded rect",
       Sprites::RoundedRect(200, 100, 30),
       {{0.5f, 0.5f, 1}, {0.f, 0.f, 0}, {1.f, 1.f, 0}, {0.f, 0.5f, 1}, {0.5f, 1.f, 1}}},
      {"circle", Sprites::Circle(128), {{0.5f, 0.5f, 1}, {0.05f, 0.05f, 0}, {0.5f, 0.02f, 1}}},
      {"star", Sprites::Star(128), {{0.5f, 0.45f, 1}, {0.5f, 0.9f, 1}, {0.5f, 0.1f, 0}}},
      {"burst", Sprites::Burst(256, 12), {{0.5f, 0.5f, 1}, {0.f, 0.f, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Probe& p : c.probes)
      EXPECT_NEAR(AlphaAt(*c.sprite, p.x, p.y), p.alpha, 0.02f) << p.x << "," << p.y;
  }
  // Compares the pointers, not the pixels; a different size must give a separate texture.
  EXPECT_EQ(Sprites::Circle(128), Sprites::Circle(128));  // made once, then shared
  EXPECT_NE(Sprites::Circle(64), Sprites::Circle(128));
}

}  // namespace
}  // namespace eng
