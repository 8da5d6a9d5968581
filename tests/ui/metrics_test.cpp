// The UI's minimum sizes on screens of different densities and shapes, the row that spaces grown
// controls, and the canvas's safe area.
#include <cmath>
#include <string>

#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/row_layout.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_metrics.h"
#include "ui_fixture.h"

namespace eng {
namespace {

class MetricsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    canvas->referenceResolution = Vec2(1080.f, 1920.f);
    canvas->expand = true;
  }
  void TearDown() override {
    Screen::SetPointScale(1.f);
    Screen::SetSafeInsets({});
    UiFixture::TearDown();
  }
  // Sets the screen (pixels, pixels per point) and lays the canvas out for it.
  void Use(int w, int h, float pointScale) {
    Screen::SetSize(w, h);
    Screen::SetPointScale(pointScale);
    engine.Step();
  }
  // The element's drawn size in points.
  Vec2 Points(RectTransform& rt) {
    Vec3 c[4];
    rt.GetWorldCorners(c);
    return Vec2(c[2].x - c[0].x, c[2].y - c[0].y) / Screen::pointScale();
  }
  RectTransform* MakeButton(const char* name, Transform* parent, Vec2 size) {
    RectTransform* rt = CreateUiObject(scene(), name, parent, size);
    rt->gameObject().AddComponent<Image>();
    rt->gameObject().AddComponent<Button>();
    return rt;
  }
};

// A 104-unit button on a 1080 x 1920 reference: its own size where that is large enough, 44
// points where the screen would draw it smaller, on each side separately.
TEST_F(MetricsTest, ButtonsAreAtLeastTheMinimumTouchSize) {
  RectTransform* round = MakeButton("Round", root(), Vec2(104.f));
  RectTransform* wide = MakeButton("Wide", root(), Vec2(640.f, 180.f));
  const struct {
    const char* name;
    int w, h;
    float pointScale;
    Vec2 round, wide;  // expected points
  } cases[] = {
      {"reference, 1 px a point", 1080, 1920, 1.f, Vec2(104.f), Vec2(640.f, 180.f)},
      {"320x568 phone at 2x", 640, 1136, 2.f, Vec2(44.f), Vec2(189.3f, 53.3f)},
      {"640x360 landscape at 2x", 1280, 720, 2.f, Vec2(44.f), Vec2(120.f, 44.f)},
      {"1920x1080 desktop", 1920, 1080, 1.f, Vec2(58.5f), Vec2(360.f, 101.25f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.w, c.h, c.pointScale);
    EXPECT_NEAR(Points(*round).x, c.round.x, 0.1f);
    EXPECT_NEAR(Points(*round).y, c.round.y, 0.1f);
    EXPECT_NEAR(Points(*wide).x, c.wide.x, 0.1f);
    EXPECT_NEAR(Points(*wide).y, c.wide.y, 0.1f);
  }
  // The grown rectangle is the one that catches the pointer.
  Use(1280, 720, 2.f);
  Vec3 corners[4];
  round->GetWorldCorners(corners);
  EXPECT_TRUE(round->ContainsScreenPoint(Vec2(corners[0]) + Vec2(1.f)));
  EXPECT_NEAR(corners[2].x - corners[0].x, 88.f, 0.1f);
}

// A control resting a little under its full size (its own scale or a parent's) still measures
// the minimum; a pop-in or a shrink to nothing scales the grown size with it.
TEST_F(MetricsTest, TheMinimumFollowsTheElementsOwnScale) {
  RectTransform* panel = CreateUiObject(scene(), "Panel", root(), Vec2(600.f));
  RectTransform* b = MakeButton("B", &panel->transform(), Vec2(104.f));
  Use(1280, 720, 2.f);
  b->transform().SetLocalScale(Vec3(0.9f));
  EXPECT_NEAR(Points(*b).x, 44.f, 0.1f);
  panel->transform().SetLocalScale(Vec3(0.9f));  // 0.81 in all
  EXPECT_NEAR(Points(*b).x, 44.f, 0.1f);
  b->transform().SetLocalScale(Vec3(1.08f));  // a pulse up: the minimum, grown with it
  panel->transform().SetLocalScale(Vec3(1.f));
  EXPECT_NEAR(Points(*b).x, 44.f * 1.08f, 0.1f);
  b->transform().SetLocalScale(Vec3(0.5f));  // made up only to 0.8: then it shrinks along
  EXPECT_NEAR(Points(*b).x, 44.f / kLeastMadeUpScale * 0.5f, 0.1f);
  b->transform().SetLocalScale(Vec3(0.f));
  EXPECT_FALSE(b->ContainsScreenPoint(Vec2(640.f, 360.f)));
}

TEST_F(MetricsTest, TextsDrawAtLeastTheMinimumEm) {
  RectTransform* rt = CreateUiObject(scene(), "Hint", root(), Vec2(900.f, 70.f));
  auto* t = rt->gameObject().AddComponent<Text>("HOLD TO SHAVE", 50.f);
  const Font* f = t->resolvedFont();
  if (!f) GTEST_SKIP() << "no font on this machine";
  auto emPoints = [&] {
    return t->drawnFontSize() * f->emPerHeight() * PixelsPerUnit(t->transform()) /
           Screen::pointScale();
  };
  Use(1080, 1920, 1.f);
  EXPECT_FLOAT_EQ(t->drawnFontSize(), 50.f);  // large enough: as asked
  Use(1280, 720, 2.f);                        // 50 units would be 9.4 points tall
  EXPECT_NEAR(emPoints(), kMinTextPoints, 1e-3f);
  EXPECT_GT(t->drawnFontSize(), 50.f);
  EXPECT_GT(t->preferredSize().y, 50.f);  // the lines take the drawn size
  EXPECT_GT(f->emPerHeight(), 0.7f);
  EXPECT_LT(f->emPerHeight(), 1.f);
}

// Grown controls in a row never overlap; the row's first one stays at its padding from the
// row's top-left corner, and a hidden one leaves no gap.
TEST_F(MetricsTest, ARowSpacesItsControlsByTheirActualSizes) {
  RectTransform* row = CreateUiObject(scene(), "Row", root(), Vec2(420.f, 104.f));
  row->SetAnchors(Vec2(0.f, 1.f), Vec2(0.f, 1.f));
  row->SetPivot(Vec2(0.f, 1.f));
  row->SetAnchoredPosition(Vec2(48.f, -48.f));
  auto* layout = row->gameObject().AddComponent<RowLayout>();
  layout->spacing = 26.f;
  RectTransform* a = MakeButton("A", &row->transform(), Vec2(104.f));
  RectTransform* hidden = MakeButton("Hidden", &row->transform(), Vec2(104.f));
  RectTransform* b = MakeButton("B", &row->transform(), Vec2(104.f));
  hidden->gameObject().SetActive(false);
  for (float scale : {1.f, 2.f}) {
    SCOPED_TRACE(scale);
    Use(static_cast<int>(640 * scale), static_cast<int>(360 * scale), scale);
    layout->Arrange();
    Vec3 ca[4], cb[4], cr[4];
    a->GetWorldCorners(ca);
    b->GetWorldCorners(cb);
    row->GetWorldCorners(cr);
    const float spacing = 26.f * canvas->scaleFactor();
    EXPECT_NEAR(cb[0].x - ca[2].x, spacing, 0.05f) << "gap between the two";
    EXPECT_NEAR(ca[1].x, cr[1].x, 0.05f) << "left edge at the row's";
    EXPECT_NEAR(ca[1].y, cr[1].y, 0.05f) << "top edge at the row's";
    EXPECT_NEAR(cb[1].y, cr[1].y, 0.05f);
    EXPECT_NEAR(Points(*a).x, 44.f, 0.1f);
  }
}

// The canvas lays out inside the safe area; a full-screen layer ignores it; insets that leave
// less than half the screen are refused.
TEST_F(MetricsTest, TheCanvasKeepsClearOfTheSafeInsets) {
  RectTransform* corner = MakeButton("Corner", root(), Vec2(104.f));
  corner->SetAnchors(Vec2(0.f, 1.f), Vec2(0.f, 1.f));
  corner->SetPivot(Vec2(0.f, 1.f));
  corner->SetAnchoredPosition(Vec2(0.f));
  Use(1170, 2532, 3.f);
  Screen::SetSafeInsets({0.f, 141.f, 0.f, 102.f});
  engine.Step();
  Vec3 c[4];
  corner->GetWorldCorners(c);
  EXPECT_NEAR(c[1].y, 2532.f - 141.f, 0.05f);
  EXPECT_EQ(canvas->area().y, 102.f);
  canvas->insideSafeArea = false;
  engine.Step();
  corner->GetWorldCorners(c);
  EXPECT_NEAR(c[1].y, 2532.f, 0.05f);
  canvas->insideSafeArea = true;
  Screen::SetSafeInsets({-5.f, 2000.f, 0.f, 0.f});  // a page's mistake
  EXPECT_EQ(Screen::safeInsets().left, 0.f);
  EXPECT_EQ(canvas->area().height, 2532.f);
}

TEST_F(MetricsTest, PointScaleRefusesNonsense) {
  Screen::SetPointScale(2.f);
  for (float bad : {0.f, -1.f, std::nanf("")}) Screen::SetPointScale(bad);
  EXPECT_EQ(Screen::pointScale(), 2.f);
}

}  // namespace
}  // namespace eng
