/*
 * Checks which pointer gestures count as a click on a UI button, and which button gets it. Each
 * test builds buttons whose handlers append their name to one list, steps the engine, feeds
 * pointer states through the input object and compares the list with the expected clicks. Pointer
 * positions are pixels, while button sizes and offsets are layout units at half scale.
 */
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace eng {
namespace {

class ButtonTest : public UiFixture {
 protected:
  // A 200 × 100 button (layout units) centred on the screen: pixels 220..320 × 455..505.
  Button* MakeButton(const std::string& name, Vec2 position = Vec2(0.f)) {
    RectTransform* rt = CreateUiObject(scene(), name, root(), Vec2(200, 100));
    rt->SetAnchoredPosition(position);
    rt->gameObject().AddComponent<Image>();
    auto* b = rt->gameObject().AddComponent<Button>();
    // The name is captured by copy, because the parameter is a reference and may refer to a
    // temporary that is gone when a click arrives.
    b->onClick.Add(this, [this, name] { clicks.push_back(name); });
    return b;
  }
  // Each pointer state gets a step of its own, so press and release fall in separate frames.
  void PressAndRelease(Vec2 press, Vec2 release) {
    input->SetPointer(true, press);
    engine.Step();
    input->SetPointer(false, release);
    engine.Step();
  }
  std::vector<std::string> clicks;
};

// kInsideEdge is one pixel in from the button's top-left corner; kOutside is 15 pixels above its
// top edge at 505.
constexpr Vec2 kInside(270, 480), kInsideEdge(221, 504), kOutside(270, 520), kFar(10, 10);

TEST_F(ButtonTest, FiresOnceForAPressAndReleaseOverIt) {
  struct Case {
    const char* what;
    Vec2 press, release;
    bool interactable;
    int clicks;
  };
  const Case cases[] = {
      {"press and release inside", kInside, kInside, true, 1},
      {"release elsewhere inside", kInside, kInsideEdge, true, 1},
      {"release outside", kInside, kOutside, true, 0},
      {"press outside, release inside", kFar, kInside, true, 0},
      {"not interactable", kInside, kInside, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The inherited SetUp does not know this list, so names from the previous case would still be
    // counted.
    clicks.clear();
    SetUp();
    Button* b = MakeButton("play");
    b->interactable = c.interactable;
    engine.Step();
    PressAndRelease(c.press, c.release);
    EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks);
    engine.Step(3);  // nothing more comes later
    EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks);
  }
}

TEST_F(ButtonTest, TapWithinOneFrameAndHeldPointerEachClickOnce) {
  MakeButton("play");
  engine.Step();
  input->Tap(kInside);
  engine.Step(3);
  EXPECT_EQ(clicks.size(), 1u);
  input->SetPointer(true, kInside);
  engine.Step(20);  // held: no repeats
  EXPECT_EQ(clicks.size(), 1u);
  input->SetPointer(false, kInside);
  engine.Step();
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonTest, OnlyTheTopmostButtonUnderThePointerFires) {
  MakeButton("below");
  MakeButton("above", Vec2(50, 0));  // later sibling: drawn on top, overlapping on the right
  engine.Step();
  // Moved by 50 units, "above" spans pixels 245..345 and "below" 220..320.
  PressAndRelease(Vec2(300, 480), Vec2(300, 480));  // in both
  PressAndRelease(Vec2(230, 480), Vec2(230, 480));  // only in "below"
  EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below"}));
}

TEST_F(ButtonTest, BecomingNonInteractableBetweenPressAndReleaseCancelsTheClick) {
  Button* b = MakeButton("collect");
  engine.Step();
  input->SetPointer(true, kInside);
  engine.Step();
  // Shows that the press did register, so the empty list below comes from the cancelled click and
  // not from a missed press.
  EXPECT_EQ(ui().pressedButton(), b);
  b->interactable = false;
  input->SetPointer(false, kInside);
  engine.Step();
  EXPECT_TRUE(clicks.empty());
  // The disabled look is shown on the button's image.
  EXPECT_EQ(b->GetComponent<Image>()->tint, b->disabledColor);
}

TEST_F(ButtonTest, HiddenButtonsAreNotHit) {
  struct Case {
    const char* what;
    void (*hide)(Button*);
  };
  const Case cases[] = {
      {"scaled to zero", [](Button* b) { b->transform().SetLocalScale(Vec3(0.f)); }},
      {"object inactive", [](Button* b) { b->gameObject().SetActive(false); }},
      {"button disabled", [](Button* b) { b->SetEnabled(false); }},
      {"image not a raycast target",
       [](Button* b) { b->GetComponent<Image>()->raycastTarget = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks.clear();
    SetUp();
    // Hidden before the first step, so the button has not been laid out in its visible state.
    c.hide(MakeButton("play"));
    engine.Step();
    PressAndRelease(kInside, kInside);
    EXPECT_TRUE(clicks.empty());
  }
}

TEST_F(ButtonTest, RotatedAndScaledButtonIsHitWhereItIsDrawn) {
  Button* b = MakeButton("wobbly");
  b->transform().SetLocalEulerAngles(Vec3(0, 0, 90));  // now 50 px wide and 100 px tall
  engine.Step();
  // Turned about its centre, the button covers 245..295 × 430..530, so x = 300 now misses and y =
  // 525 now hits, though the top edge was at 505.
  PressAndRelease(Vec2(300, 480), Vec2(300, 480));  // inside before turning, outside now
  EXPECT_TRUE(clicks.empty());
  PressAndRelease(Vec2(270, 525), Vec2(270, 525));
  EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
}  // namespace eng
