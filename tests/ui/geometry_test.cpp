// The overlay's triangles: what is drawn, in which batches, and which elements are listed for
// drawing and pointer hits as the hierarchy changes between frames.
#include <algorithm>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_geometry.h"
#include "ui_fixture.h"

namespace eng {
namespace {

class GeometryTest : public UiFixture {
 protected:
  Image* MakeImage(const std::shared_ptr<Texture2D>& sprite, Vec2 at) {
    RectTransform* rt = CreateUiObject(scene(), "img", root(), Vec2(100.f));
    rt->SetAnchoredPosition(at);
    return rt->gameObject().AddComponent<Image>(sprite);
  }
  std::shared_ptr<Texture2D> red = std::make_shared<Texture2D>(4, 4, Color(1, 0, 0, 1));
  std::shared_ptr<Texture2D> blue = std::make_shared<Texture2D>(4, 4, Color(0, 0, 1, 1));
};

TEST_F(GeometryTest, ElementsWithNoAreaOnScreenAddNothingAndSplitNoBatch) {
  MakeImage(red, Vec2(-200.f, 0.f));
  Image* collapsed = MakeImage(blue, Vec2(0.f));
  collapsed->transform().SetLocalScale(Vec3(0.f));
  Image* flat = MakeImage(blue, Vec2(0.f, 200.f));
  flat->transform().SetLocalScale(Vec3(1.f, 0.f, 1.f));
  Image* thin = MakeImage(blue, Vec2(0.f, -200.f));
  thin->rectTransform().SetSizeDelta(Vec2(0.f, 100.f));
  MakeImage(red, Vec2(200.f, 0.f));
  engine.Step();
  const UiGeometry& g = ui().BuildGeometry();
  ASSERT_EQ(g.batches().size(), 1u);
  EXPECT_EQ(g.batches()[0].texture, red);
  EXPECT_EQ(g.batches()[0].count, 12u);
  EXPECT_EQ(g.vertices().size(), 12u);

  // Turned on its side or mirrored, an element still has its area and is drawn.
  collapsed->transform().SetLocalScale(Vec3(-1.f, 1.f, 1.f));
  flat->transform().SetLocalRotation(Euler(0.f, 0.f, 90.f));
  flat->transform().SetLocalScale(Vec3(1.f));
  engine.Step();
  const UiGeometry& shown = ui().BuildGeometry();
  ASSERT_EQ(shown.batches().size(), 3u);
  EXPECT_EQ(shown.batches()[1].texture, blue);
  EXPECT_EQ(shown.batches()[1].count, 12u);
}

bool Listed(UiSystem& ui, const Graphic* g) {
  const auto& list = ui.drawList();
  return std::find(list.begin(), list.end(), g) != list.end();
}

// The lists are kept from frame to frame; every change to them shows in the next layout.
TEST_F(GeometryTest, EveryChangeToTheElementsShowsInTheNextLayout) {
  Image* a = MakeImage(red, Vec2(-200.f, 0.f));
  engine.Step();
  ASSERT_TRUE(Listed(ui(), a));
  Image* b = MakeImage(blue, Vec2(200.f, 0.f));
  Button* button = b->gameObject().AddComponent<Button>();
  engine.Step();
  EXPECT_TRUE(Listed(ui(), b));

  struct Case {
    const char* what;
    std::function<void()> change, undo;
  };
  Transform* elsewhere = &scene().CreateObject("not under a canvas")->transform();
  const Case cases[] = {
      {"graphic disabled", [&] { b->SetEnabled(false); }, [&] { b->SetEnabled(true); }},
      {"object deactivated", [&] { b->gameObject().SetActive(false); },
       [&] { b->gameObject().SetActive(true); }},
      {"parent deactivated", [&] { canvas->gameObject().SetActive(false); },
       [&] { canvas->gameObject().SetActive(true); }},
      {"moved out of the canvas", [&] { b->transform().SetParent(elsewhere, false); },
       [&] { b->transform().SetParent(root(), false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    engine.Step();
    EXPECT_FALSE(Listed(ui(), b));
    c.undo();
    engine.Step();
    EXPECT_TRUE(Listed(ui(), b));
    EXPECT_EQ(ui().Raycast(Vec2(270.f + 100.f, 480.f)), b);  // 200 layout units at half scale
  }

  // A disabled button destroyed with its object, and the object itself: nothing stale is left
  // (a sanitizer build would see a freed one touched).
  button->SetEnabled(false);
  engine.Step();
  scene().Destroy(&b->gameObject());
  engine.Step();
  EXPECT_FALSE(Listed(ui(), b));
  EXPECT_EQ(ui().Raycast(Vec2(370.f, 480.f)), nullptr);
  EXPECT_TRUE(Listed(ui(), a));

  // Unchanged lists still follow a parent's new rectangle: a child anchored to its parent's
  // right edge moves with it.
  RectTransform* panel = CreateUiObject(scene(), "panel", root(), Vec2(400.f, 100.f));
  RectTransform* pin = CreateUiObject(scene(), "pin", &panel->transform(), Vec2(10.f));
  pin->SetAnchors(Vec2(1.f, 0.5f), Vec2(1.f, 0.5f));
  pin->SetAnchoredPosition(Vec2(0.f));
  engine.Step();
  engine.Step();
  const float before = pin->transform().position().x;
  panel->SetSizeDelta(Vec2(600.f, 100.f));
  engine.Step();
  EXPECT_NEAR(pin->transform().position().x - before, 50.f, 1e-3f);  // 100 units at half scale

  // Another scene: nothing of the old one is listed.
  engine.SetScene(std::make_unique<Scene>("next"));
  engine.Step();
  EXPECT_TRUE(ui().drawList().empty());
}

}  // namespace
}  // namespace eng
