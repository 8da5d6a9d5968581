#include <gtest/gtest.h>

#include "platform/render/window.h"

namespace eng {
namespace {

// Cursor positions arrive top-left based in window units; the game reads framebuffer pixels from
// the bottom-left corner.
TEST(WindowCoordinates, CursorToBottomLeftFramebufferPixels) {
  struct Case {
    double x, y;
    int ww, wh, fw, fh;
    Vec2 expected;
  };
  const Case cases[] = {
      {0, 0, 540, 960, 540, 960, {0, 960}},      // top-left corner
      {540, 960, 540, 960, 540, 960, {540, 0}},  // bottom-right corner
      {100, 200, 540, 960, 540, 960, {100, 760}},
      {100, 200, 540, 960, 1080, 1920, {200, 1520}},  // high DPI: two pixels per unit
      {10, 10, 0, 0, 540, 960, {10, 950}},            // minimised: no scale
  };
  for (const Case& c : cases) {
    Vec2 p = WindowToFramebuffer(c.x, c.y, c.ww, c.wh, c.fw, c.fh);
    EXPECT_FLOAT_EQ(p.x, c.expected.x);
    EXPECT_FLOAT_EQ(p.y, c.expected.y);
  }
}

}  // namespace
}  // namespace eng
