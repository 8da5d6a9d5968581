// The level's start screen on screens of every shape (phones 9:16, 9:19.5, 9:21, a 3:4 tablet,
// landscape windows): every visible element of the main canvas lies inside the screen with a
// margin, none covers the waiting razor (its head and grip; the handle runs on under the button),
// and the camera frames the razor the same way (as wide a share of a portrait screen, as tall a
// share of a wider one up to the wide bound of the tuning, and as wide a share as at that bound
// beyond it, so the course stays large on landscape and desktop screens).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/scenes/registry.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/io/input_system.h"
#include "platform/io/storage.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

struct Shape {
  int width, height;
  const char* name;
};

class ScreenShape : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    eng::Storage::SetDataDir(dir / "data");
    eng::Random::Global().Seed(3);
    eng::Physics::ResetLayerCollisionMatrix();
    engine.System<eng::InputSystem>().Scripted();
    RegisterScenes(engine);
  }
  void TearDown() override {
    eng::Screen::SetSize(540, 960);
    eng::Screen::SetPointScale(1.f);
    eng::Storage::SetDataDir("");
  }

  // The razor's drawn parts as a box on the screen. The handle is left out when `withHandle` is
  // false: it runs on toward the camera to near the bottom of the screen, under the button.
  Box RazorOnScreen(eng::Scene& s, bool withHandle = true) {
    const eng::Camera* cam = eng::Camera::main();
    Box b;
    const Razor* razor = s.FindObjectOfType<Razor>(true);
    for (eng::Renderer* r : s.FindObjectsOfType<eng::Renderer>()) {
      const eng::Transform& t = r->transform();
      if (!t.IsChildOf(&razor->mesh->transform())) continue;
      if (!withHandle && r->gameObject().name() == "Handle") continue;
      const eng::Bounds w = r->bounds();
      for (int i = 0; i < 8; ++i) {
        const eng::Vec3 c =
            w.center +
            eng::Vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f) * w.extents;
        const eng::Vec3 p = cam->WorldToScreenPoint(c);
        b.Add(p.x, p.y);
      }
    }
    return b;
  }

  testutil::TempDir dir;
  eng::LogCapture log;
  eng::Engine engine;
};

TEST_P(ScreenShape, TheStartScreenFitsAndLeavesTheRazorClear) {
  const Shape shape = GetParam();
  eng::Screen::SetSize(shape.width, shape.height);
  eng::Scene& s = engine.LoadScene(kLevelScene);
  for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60.f);  // the start screen waits for a tap
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  const float margin = 0.02f * std::min(w, h);

  const Box razor = RazorOnScreen(s, false);
  ASSERT_LT(razor.x0, razor.x1) << "the razor is drawn";
  EXPECT_GT(razor.x0, 0.f);
  EXPECT_LT(razor.x1, w);
  EXPECT_GT(razor.y0, 0.f);

  eng::GameObject* canvas = s.Find("MainCanvas");
  ASSERT_NE(canvas, nullptr);
  int checked = 0;
  for (eng::Graphic* g : s.FindObjectsOfType<eng::Graphic>()) {
    const eng::Transform& t = g->transform();
    if (!t.IsChildOf(&canvas->transform()) || !g->enabled()) continue;
    if (t.lossyScale().x <= 0.f) continue;  // shrunk away
    auto* rt = g->gameObject().GetComponent<eng::RectTransform>();
    eng::Vec3 corners[4];
    rt->GetWorldCorners(corners);
    Box b;
    for (const eng::Vec3& c : corners) b.Add(c.x, c.y);
    const std::string name = g->gameObject().name();
    EXPECT_GE(b.x0, margin) << name;
    EXPECT_GE(b.y0, margin) << name;
    EXPECT_LE(b.x1, w - margin) << name;
    EXPECT_LE(b.y1, h - margin) << name;
    EXPECT_FALSE(b.Overlaps(razor)) << name << " covers the razor";
    ++checked;
  }
  // The level, the balance and its coin, the two bars, the button with its label and hint, the
  // two sound switches with their icons.
  EXPECT_GE(checked, 12);
}

// At two pixels a point, every button of the level (the start screen's and the open win panel's)
// is a touch target of at least 44 points each way, on the screen, and every text's em is at
// least 11 points.
TEST_P(ScreenShape, EveryControlAndTextKeepsTheMinimumSizes) {
  const Shape shape = GetParam();
  eng::Screen::SetSize(shape.width, shape.height);
  eng::Screen::SetPointScale(2.f);
  eng::Scene& s = engine.LoadScene(kLevelScene);
  for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60.f);
  auto* ui = s.FindObjectOfType<UIManager>(true);
  ASSERT_NE(ui, nullptr);
  ui->ShowWinPanel();
  for (int i = 0; i < 240; ++i) engine.Frame(1.f / 60.f);  // the panel has popped in
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  int buttons = 0, texts = 0;
  for (eng::Button* b : s.FindObjectsOfType<eng::Button>()) {
    const eng::Transform& t = b->transform();
    if (!b->isActiveAndEnabled() || t.lossyScale().x <= 0.f) continue;
    eng::Vec3 c[4];
    b->gameObject().GetComponent<eng::RectTransform>()->GetWorldCorners(c);
    Box box;
    for (const eng::Vec3& p : c) box.Add(p.x, p.y);
    const std::string name = b->gameObject().name();
    // 1% under for rounding in the tweens' last steps.
    EXPECT_GE(box.width() / 2.f, 44.f * 0.99f) << name;
    EXPECT_GE(box.height() / 2.f, 44.f * 0.99f) << name;
    EXPECT_GE(box.x0, 0.f) << name;
    EXPECT_GE(box.y0, 0.f) << name;
    EXPECT_LE(box.x1, w) << name;
    EXPECT_LE(box.y1, h) << name;
    ++buttons;
  }
  for (eng::Text* t : s.FindObjectsOfType<eng::Text>()) {
    if (!t->isActiveAndEnabled() || t->text.empty() || t->transform().lossyScale().y <= 0.f)
      continue;
    const eng::Font* f = t->resolvedFont();
    if (!f) GTEST_SKIP() << "no font on this machine";
    const float em = t->drawnFontSize() * f->emPerHeight() * t->transform().lossyScale().y / 2.f;
    EXPECT_GE(em, 11.f * 0.99f) << t->gameObject().name() << " \"" << t->text << "\"";
    ++texts;
  }
  EXPECT_GE(buttons, 4);  // the play button, two sound switches, the collect button
  EXPECT_GE(texts, 6);
  eng::Screen::SetPointScale(1.f);
}

TEST_P(ScreenShape, TheCameraFramesTheRazorAsOnTheReferenceScreen) {
  auto razorBox = [&](int width, int height) {
    eng::Screen::SetSize(width, height);
    eng::Scene& s = engine.LoadScene(kLevelScene);
    engine.Frame(1.f / 60.f);
    return RazorOnScreen(s);
  };
  const Box ref = razorBox(540, 960);
  // Beyond the wide bound the view is as wide as on a screen of that shape.
  const float wide = Tuning().camera.levelWideAspect;
  const int wideWidth = static_cast<int>(std::lround(720.f * wide));
  const Box square = razorBox(wideWidth, 720);
  const Shape shape = GetParam();
  const Box box = razorBox(shape.width, shape.height);
  const float aspect = static_cast<float>(shape.width) / static_cast<float>(shape.height);
  if (aspect <= 9.f / 16.f + 1e-4f)
    EXPECT_NEAR(box.width() / shape.width, ref.width() / 540.f, 0.01f) << "width share";
  else if (aspect <= wide)
    EXPECT_NEAR(box.height() / shape.height, ref.height() / 960.f, 0.01f) << "height share";
  else
    EXPECT_NEAR(box.width() / shape.width, square.width() / wideWidth, 0.01f) << "width share";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenShape,
    ::testing::Values(Shape{540, 960, "Phone9x16"}, Shape{540, 1170, "Phone9x19_5"},
                      Shape{540, 1260, "Phone9x21"}, Shape{768, 1024, "Tablet3x4"},
                      Shape{960, 540, "Landscape16x9"}, Shape{1600, 600, "WideLandscape"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
