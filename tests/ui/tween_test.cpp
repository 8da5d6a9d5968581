#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace eng {
namespace {

class UiTweenTest : public UiFixture {};

TEST_F(UiTweenTest, SizeAndColourTweensReachTheirEndsAndStopWithTheirTarget) {
  RectTransform* bar = CreateUiObject(scene(), "bar", root(), Vec2(100, 50));
  auto* image = bar->gameObject().AddComponent<Image>();
  DOSizeDelta(*bar, Vec2(300, 50), 1.f).SetEase(Ease::Linear);
  DOColor(*image, Color(1, 1, 1, 0), 1.f).SetEase(Ease::Linear);
  engine.Step(25);  // half of the second
  EXPECT_NEAR(bar->sizeDelta().x, 200.f, 1e-3f);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-3f);
  // Killing by target stops the size tween where it is and leaves the colour running.
  EXPECT_EQ(KillTarget(bar), 1);
  engine.Step(60);
  EXPECT_NEAR(bar->sizeDelta().x, 200.f, 1e-3f);
  EXPECT_EQ(image->color, Color(1, 1, 1, 0));
}

TEST_F(UiTweenTest, AnchoredPositionTweenMovesThePivotInLayoutUnits) {
  RectTransform* hand = CreateUiObject(scene(), "hand", root(), Vec2(80, 80));
  DOAnchorPos(*hand, Vec2(0, 600), 0.5f);
  engine.Step(40);
  EXPECT_NEAR(hand->anchoredPosition().y, 600.f, 1e-3f);
  EXPECT_NEAR(hand->transform().position().y, 480.f + 300.f, 1e-3f);  // pixels at half scale
}

}  // namespace
}  // namespace eng
