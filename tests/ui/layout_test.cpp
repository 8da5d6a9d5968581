/*
 * Checks how anchors, pivots and sizes turn into pixel rectangles, and how the canvas picks its
 * scale. Expected values are worked out in layout units and multiplied by the scale factor before
 * they are compared with world corners, which are pixels. The rectangles are set up once and the
 * screen or parent is then resized, so the tests also cover layout following a change without the
 * child being touched.
 */
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "ui_fixture.h"

namespace eng {
namespace {

// One placement to try, with the corners as functions of C, so that the same row serves every
// screen size.
struct RectCase {
  std::string name;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  // Expected bottom-left and top-right corners in layout units of the canvas (origin at its
  // bottom-left corner), as functions of the canvas size C.
  Vec2 (*lo)(Vec2 C);
  Vec2 (*hi)(Vec2 C);
};

const std::vector<RectCase>& Cases() {
  // In "top-left" the pivot is the rect's top-left corner, so its top is C.y − 30 and its bottom
  // 80 lower, at C.y − 110. In "bottom band stretched" the size is added to the span between the
  // anchors: the width is C.x − 40, leaving 20 at each side, and the height stays C.y × 0.25,
  // raised by 20.
  static const std::vector<RectCase> cases = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       [](Vec2 C) { return C * 0.5f - Vec2(100, 50); },
       [](Vec2 C) { return C * 0.5f + Vec2(100, 50); }},
      {"top-left",
       {0, 1},
       {0, 1},
       {0, 1},
       {20, -30},
       {300, 80},
       [](Vec2 C) { return Vec2(20, C.y - 110); },
       [](Vec2 C) { return Vec2(320, C.y - 30); }},
      {"bottom-right",
       {1, 0},
       {1, 0},
       {1, 0},
       {-10, 10},
       {100, 60},
       [](Vec2 C) { return Vec2(C.x - 110, 10); },
       [](Vec2 C) { return Vec2(C.x - 10, 70); }},
      {"bottom band stretched",
       {0, 0},
       {1, 0.25f},
       {0.5f, 0.5f},
       {0, 20},
       {-40, 0},
       [](Vec2) { return Vec2(20, 20); },
       [](Vec2 C) { return Vec2(C.x - 20, C.y * 0.25f + 20); }},
      {"pivot off centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0.5f},
       {0, 0},
       {300, 50},
       [](Vec2 C) { return C * 0.5f - Vec2(0, 25); },
       [](Vec2 C) { return C * 0.5f + Vec2(300, 25); }},
  };
  return cases;
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, AnchorsAndPivotsPlaceRectsOnEveryScreenSize) {
  std::vector<RectTransform*> rects;
  for (const RectCase& c : Cases()) {
    RectTransform* rt = CreateUiObject(scene(), c.name, root());
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.position);
    // Kept in the order of Cases(), since the checks below pair the two by index.
    rects.push_back(rt);
  }
  // Same proportions at two sizes, then a screen of another shape; the rects follow each
  // resize by themselves.
  for (Vec2 screen : {Vec2(540, 960), Vec2(1080, 1920), Vec2(720, 1600)}) {
    Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    engine.Step();
    const float s = screen.x / 1080.f;  // matching width
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), s);
    // The canvas size in layout units: 540 × 960 and 1080 × 1920 both give 1080 × 1920, while 720
    // × 1600 has scale 2/3 and gives 1080 × 2400.
    const Vec2 C = screen / s;
    for (size_t i = 0; i < rects.size(); ++i) {
      const RectCase& c = Cases()[i];
      SCOPED_TRACE(c.name + " on " + std::to_string(int(screen.x)) + "x" +
                   std::to_string(int(screen.y)));
      Vec3 corners[4];
      rects[i]->GetWorldCorners(corners);
      Vec2 lo = c.lo(C) * s, hi = c.hi(C) * s;  // pixels
      EXPECT_NEAR(corners[0].x, lo.x, 1e-2f);
      EXPECT_NEAR(corners[0].y, lo.y, 1e-2f);
      EXPECT_NEAR(corners[2].x, hi.x, 1e-2f);
      EXPECT_NEAR(corners[2].y, hi.y, 1e-2f);
      // A resize moves the rect in pixels but must leave the anchored position as it was set.
      EXPECT_NEAR(rects[i]->anchoredPosition().x, c.position.x, 1e-3f);
      EXPECT_NEAR(rects[i]->anchoredPosition().y, c.position.y, 1e-3f);
    }
  }
}

TEST_F(LayoutTest, ChildRectsLayOutInsideTheirParent) {
  RectTransform* panel = CreateUiObject(scene(), "panel", root(), Vec2(400, 200));
  panel->SetAnchoredPosition(Vec2(100, -300));
  RectTransform* corner = CreateUiObject(scene(), "corner", &panel->transform(), Vec2(50, 50));
  corner->SetAnchors(Vec2(1, 1), Vec2(1, 1));
  corner->SetPivot(Vec2(1, 1));
  corner->SetAnchoredPosition(Vec2(0, 0));
  engine.Step();
  // Panel's top-right corner: centre (540 + 100, 960 − 300) + (200, 100), in pixels × 0.5.
  Vec3 c[4];
  corner->GetWorldCorners(c);
  EXPECT_NEAR(c[2].x, (540 + 100 + 200) * 0.5f, 1e-3f);
  EXPECT_NEAR(c[2].y, (960 - 300 + 100) * 0.5f, 1e-3f);
  // Growing the panel carries the anchored child along with the corner.
  panel->SetSizeDelta(Vec2(600, 200));
  // The new size reaches the child through this layout pass; the child itself is not set again.
  engine.Step();
  corner->GetWorldCorners(c);
  // Half the width grows from 200 to 300 units, so the edge moves from pixel 420 to 470.
  EXPECT_NEAR(c[2].x, (540 + 100 + 300) * 0.5f, 1e-3f);
}

TEST_F(LayoutTest, WorldPositionsArePixelsAndTransformMovesShowInTheAnchoredPosition) {
  // No engine step runs in this test, so a write through either the transform or the anchored
  // position must be readable through the other at once.
  RectTransform* trail = CreateUiObject(scene(), "trail", root(), Vec2(0, 50));
  // 300 pixels up from the screen centre is 600 layout units at half scale.
  trail->transform().SetPosition(Vec3(270, 480 + 300, 0));
  EXPECT_NEAR(trail->anchoredPosition().y, 600.f, 1e-3f);
  EXPECT_NEAR(trail->anchoredPosition().x, 0.f, 1e-3f);
  trail->SetAnchoredPosition(Vec2(-100, 0));
  EXPECT_NEAR(trail->transform().position().x, 270 - 50, 1e-3f);
  EXPECT_NEAR(trail->transform().position().y, 480, 1e-3f);
  trail->transform().SetLocalScale(Vec3(2));
  trail->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
  EXPECT_NEAR(trail->anchoredPosition().x, -100.f, 1e-3f);  // scale and rotation leave it alone
}

TEST_F(LayoutTest, MatchingHeightOrBetweenScalesLogarithmically) {
  Screen::SetSize(1080, 960);  // twice as wide as tall, relative to the reference
  struct Case {
    float match, scale;
  };
  // The width ratio is 1080 / 1080 = 1 and the height ratio 960 / 1920 = 0.5. Halfway between them
  // in logarithms is 2^(−0.5) ≈ 0.7071, where a plain average would give 0.75.
  for (Case c : {Case{0.f, 1.f}, Case{1.f, 0.5f}, Case{0.5f, 0.70710678f}}) {
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.match;
  }
}

}  // namespace
}  // namespace eng
