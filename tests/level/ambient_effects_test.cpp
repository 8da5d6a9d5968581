// The ambient UI effects: the beating button, the breathing bars, the white fade-in and the
// numbered screenshots of the S key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/pulsate.h"
#include "game/presentation/screenshot_maker.h"
#include "game/presentation/ui_line.h"
#include "game/presentation/white_screen.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/settings.h"
#include "platform/io/storage.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

using eng::Vec2;
using eng::Vec3;

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Storage::SetDataDir(dir.path());
    eng::Settings::Reload();
    eng::Random::Global().Seed(9);
    script = &engine.System<eng::InputSystem>().Scripted();
    engine.SetScene(std::make_unique<eng::Scene>("effects"));
    canvas = &scene().CreateObject("Canvas")->AddComponent<eng::Canvas>()->transform();
  }
  void TearDown() override {
    eng::Storage::SetDataDir("");
    eng::Settings::Reload();
  }
  eng::Scene& scene() { return *engine.activeScene(); }
  UILine* Line(float minW, float maxW, float height = 12.f) {
    eng::RectTransform* rt = eng::CreateUiObject(scene(), "Bar", canvas, Vec2(200.f, height));
    auto* l = rt->gameObject().AddComponent<UILine>();
    l->minWidth = minW;
    l->maxWidth = maxW;
    return l;
  }
  float Width(UILine* l) { return l->rt->sizeDelta().x; }

  testutil::TempDir dir;
  eng::Engine engine;
  eng::ScriptedInput* script = nullptr;
  eng::Transform* canvas = nullptr;
};

TEST_F(EffectsTest, PulsateBeatsFromTheRestingScaleAndRestsBetweenBeats) {
  eng::GameObject* go = scene().CreateObject("Button");
  go->transform().SetLocalScale(Vec3(2.f));
  auto* p = go->AddComponent<Pulsate>();
  p->percentageGrow = 1.5f;
  p->growTime = 0.5f;
  p->waitTime = 0.4f;  // one beat: 1.8 * 0.5 + 0.4 = 1.3 s
  std::vector<float> x;
  for (int i = 0; i < 150; ++i) {  // 3 s
    engine.Step(1);
    x.push_back(go->transform().localScale().x);
  }
  const auto peak = std::max_element(x.begin(), x.begin() + 50);
  EXPECT_NEAR(*peak, 3.f, 1e-3f);
  EXPECT_NEAR((peak - x.begin()) * 0.02f, 0.5f, 0.05f);
  // Back at rest at 0.9 s and resting until 1.3 s, then the next beat peaks at 1.8 s.
  for (int i = 47; i < 64; ++i) EXPECT_NEAR(x[static_cast<size_t>(i)], 2.f, 1e-3f) << i;
  const auto second = std::max_element(x.begin() + 66, x.begin() + 110);
  EXPECT_NEAR(*second, 3.f, 1e-3f);
  EXPECT_NEAR((second - x.begin()) * 0.02f, 1.8f, 0.05f);
}

TEST_F(EffectsTest, PulsateStoppedMidGrowStaysEnlarged) {
  eng::GameObject* go = scene().CreateObject("Button");
  auto* p = go->AddComponent<Pulsate>();
  p->percentageGrow = 1.2f;
  p->growTime = 0.5f;
  p->waitTime = 0.5f;
  engine.Step(13);
  p->Stop();
  const float s = go->transform().localScale().x;
  EXPECT_GT(s, 1.05f);
  EXPECT_LT(s, 1.2f);
  engine.Step(200);
  EXPECT_EQ(go->transform().localScale(), Vec3(s));
}

TEST_F(EffectsTest, UILineBreathesBetweenItsDrawnWidthsAtItsHeight) {
  UILine* l = Line(60.f, 360.f, 14.f);  // long in [160, 360], short in [60, 160]
  engine.Step(1);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 100 + 600; ++i) {  // past the first stretch, then 12 s of breathing
    engine.Step(1);
    EXPECT_EQ(l->rt->sizeDelta().y, 14.f);
    if (i >= 100) {
      lo = std::min(lo, Width(l));
      hi = std::max(hi, Width(l));
    }
  }
  EXPECT_TRUE(l->sequence.IsActive());
  EXPECT_GE(lo, 60.f);
  EXPECT_LE(lo, 160.f);
  EXPECT_GE(hi, 160.f);
  EXPECT_LE(hi, 360.f);
  EXPECT_GT(hi - lo, 1.f);
}

TEST_F(EffectsTest, UILineWithEqualBoundsHoldsStill) {
  UILine* l = Line(120.f, 120.f);
  engine.Step(102);  // the first stretch (at most 2 s) brings it to 120
  for (int i = 0; i < 300; ++i) {
    engine.Step(1);
    EXPECT_EQ(Width(l), 120.f) << i;
  }
  EXPECT_TRUE(l->sequence.IsActive());
}

TEST_F(EffectsTest, UILineClosedDuringTheFirstStretchShrinksWithAnOvershootAndStaysShut) {
  UILine* l = Line(60.f, 360.f, 10.f);
  engine.Step(20);  // inside the first stretch (1 to 2 s)
  l->Close();
  float lowest = 1e9f;
  for (int i = 0; i < 52; ++i) {
    engine.Step(1);
    lowest = std::min(lowest, Width(l));
  }
  EXPECT_LT(lowest, 0.f);  // OutBack goes past zero before settling
  EXPECT_EQ(Width(l), 0.f);
  engine.Step(250);  // the first stretch's end never comes: no loop starts
  EXPECT_EQ(Width(l), 0.f);
  EXPECT_FALSE(l->sequence.IsActive());
  EXPECT_EQ(l->rt->sizeDelta().y, 10.f);
}

TEST_F(EffectsTest, WhiteScreenFadesToTransparentWhiteInTwoSeconds) {
  eng::RectTransform* rt = eng::CreateUiObject(scene(), "White", canvas);
  auto* img = rt->gameObject().AddComponent<eng::Image>(nullptr, eng::Color(1.f));
  rt->gameObject().AddComponent<WhiteScreen>();
  engine.Step(51);  // about 1 s
  EXPECT_GT(img->color.a, 0.f);
  EXPECT_LT(img->color.a, 1.f);
  engine.Step(51);
  EXPECT_EQ(img->color, eng::Color(1.f, 1.f, 1.f, 0.f));
  EXPECT_FALSE(rt->gameObject().destroyed());
}

std::vector<std::string>& Captured() {
  static std::vector<std::string> names;
  return names;
}
bool Record(const std::string& path) {
  Captured().push_back(path);
  return true;
}

TEST_F(EffectsTest, TheSKeyNumbersScreenshotsThroughTheSettingsAcrossRestarts) {
  Captured().clear();
  EXPECT_FALSE(eng::Settings::HasKey("ScreenShot"));  // a fresh installation
  auto* maker = scene().CreateObject("Screens")->AddComponent<ScreenshotMaker>();
  maker->capture = Record;
  engine.Step(3);
  EXPECT_TRUE(Captured().empty());
  for (int i = 0; i < 2; ++i) {
    script->PressKey(eng::Key::S);
    engine.Step(3);
  }
  EXPECT_EQ(Captured(),
            (std::vector<std::string>{"Screenshots/filename0.png", "Screenshots/filename1.png"}));
  EXPECT_EQ(eng::Settings::GetInt("ScreenShot"), 2);

  eng::Settings::Reload();  // a restart reads the counter back from its file
  script->PressKey(eng::Key::S);
  engine.Step(3);
  ASSERT_EQ(Captured().size(), 3u);
  EXPECT_EQ(Captured()[2], "Screenshots/filename2.png");
  EXPECT_EQ(ScreenshotMaker::CurrentScreenshot(), 3);
}

// A counter the file holds outside 0..INT_MAX (hand-edited, or from an older run) is refused like a
// damaged line: the file is kept aside and numbering starts again at 0. At the last number the
// counter stays instead of overflowing into a negative name.
TEST_F(EffectsTest, TheScreenshotCounterIsRefusedWhenNegativeAndStopsAtItsLimit) {
  struct Case {
    const char* stored;
    const char* first;   // the name of the first screenshot
    const char* second;  // and of the next one
    bool keptAside;
  };
  const Case cases[] = {
      {"-5", "Screenshots/filename0.png", "Screenshots/filename1.png", true},
      {"-2147483648", "Screenshots/filename0.png", "Screenshots/filename1.png", true},
      {"2147483648", "Screenshots/filename0.png", "Screenshots/filename1.png", true},
      {"2147483646", "Screenshots/filename2147483646.png", "Screenshots/filename2147483647.png",
       false},
      {"2147483647", "Screenshots/filename2147483647.png", "Screenshots/filename2147483647.png",
       false},
  };
  auto* maker = scene().CreateObject("Screens")->AddComponent<ScreenshotMaker>();
  maker->capture = Record;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::filesystem::remove(dir / "settings.txt.bad-1");
    testutil::WriteBytes(dir / "settings.txt", std::string("ScreenShot=") + c.stored + "\n");
    eng::Settings::Reload();
    Captured().clear();
    for (int i = 0; i < 2; ++i) {
      script->PressKey(eng::Key::S);
      engine.Step(3);
    }
    EXPECT_EQ(Captured(), (std::vector<std::string>{c.first, c.second}));
    EXPECT_GE(ScreenshotMaker::CurrentScreenshot(), 0);
    EXPECT_EQ(testutil::ReadBytes(dir / "settings.txt.bad-1"),
              c.keptAside ? std::string("ScreenShot=") + c.stored + "\n" : std::string());
  }
}

}  // namespace
}  // namespace game
