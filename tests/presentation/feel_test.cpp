// The feel switches: vibration only while haptics are on, a camera shake that is off with
// reduced motion (the switch or the platform's wish) and leaves the camera where it was, and the
// settings panel's switches kept in the settings file.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/presentation/feel.h"
#include "game/presentation/screen_shake.h"
#include "game/presentation/settings_panel.h"
#include "game/scenes/settings_ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/screen.h"
#include "platform/io/settings.h"
#include "platform/io/storage.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

// The hook lambda captures nothing, so the durations it receives go into a list at namespace
// scope. The list outlives each fixture, which is why SetUp clears it.
std::vector<int> g_buzzes;

// Feel, Settings, Storage and Screen are reached through static calls, so their state carries over
// from test to test. SetUp puts it in a known state and TearDown undoes the hook, the platform
// wish and the data directory.
class FeelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Screen::SetSize(540, 960);
    // The directory has to change before the reload, or the settings would be read from the
    // previous place.
    eng::Storage::SetDataDir(dir.path());
    eng::Settings::Reload();
    g_buzzes.clear();
    Feel::SetVibrateHook([](int ms) { g_buzzes.push_back(ms); });
    Feel::SetPlatformReducedMotion(false);
    engine = std::make_unique<eng::Engine>();
    engine->RegisterScene("feel", [](eng::Scene& s) {
      s.CreateObject("Camera")->AddComponent<ScreenShake>();
      eng::GameObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<eng::Canvas>();
      CreateSettingsPanel(s, canvas->transform());
    });
    engine->LoadScene("feel");
    engine->Step();
  }
  void TearDown() override {
    Feel::SetVibrateHook(nullptr);
    Feel::SetPlatformReducedMotion(false);
    engine.reset();
    eng::Storage::SetDataDir("");
    eng::Settings::Reload();
  }
  template <class T>
  T* Find() const {
    return engine->activeScene()->FindObjectOfType<T>(true);
  }

  // Declared before the engine, so it is destroyed after it.
  testutil::TempDir dir;
  std::unique_ptr<eng::Engine> engine;
};

TEST_F(FeelTest, VibrationsOnlyWhileHapticsAreOn) {
  Feel::Vibrate(Feel::kHazardBuzz);
  Feel::SetHaptics(false);
  Feel::Vibrate(Feel::kPeelBuzz);
  // The peel buzz is missing because haptics were already off when it was asked for.
  EXPECT_EQ(g_buzzes, std::vector<int>{Feel::kHazardBuzz});
  eng::Settings::Reload();  // as the next run reads it
  EXPECT_FALSE(Feel::Haptics());
  Feel::SetVibrateHook(nullptr);
  Feel::SetHaptics(true);
  Feel::Vibrate(Feel::kPeelBuzz);  // no hook: nothing, and no crash
  EXPECT_EQ(g_buzzes.size(), 1u);
}

TEST_F(FeelTest, TheShakeMovesTheCameraAFewPixelsAndPutsItBack) {
  ScreenShake* shake = Find<ScreenShake>();
  ASSERT_NE(shake, nullptr);
  eng::Transform& cam = shake->transform();
  const eng::Vec3 home(1.f, 2.f, 3.f);
  // A home away from the origin shows that the shake returns to where the camera was, not to zero.
  cam.SetPosition(home);
  shake->Shake();
  float widest = 0.f;
  for (int i = 0; i < 10; ++i) {
    engine->Step();
    // The largest offset of ten frames is kept, since a single frame may fall near the middle of
    // the swing.
    widest = std::max(widest, glm::length(cam.position() - home));
  }
  EXPECT_GT(widest, 0.005f);
  EXPECT_LE(widest, shake->amplitude * 1.25f);
  // Counts the frames at 60 a second plus five spare: a shake of 0.5 seconds would give 30 + 5 =
  // 35 steps, on top of the ten already taken.
  engine->Step(int(shake->seconds * 60.f) + 5);
  EXPECT_LT(glm::length(cam.position() - home), 1e-5f);
  EXPECT_FALSE(shake->shaking());
}

TEST_F(FeelTest, ReducedMotionBySwitchOrByThePlatformStopsTheShake) {
  ScreenShake* shake = Find<ScreenShake>();
  eng::Transform& cam = shake->transform();
  const eng::Vec3 home = cam.position();
  // Round 0 sets only the switch and round 1 only the platform's wish, so each must be enough
  // alone.
  for (int how = 0; how < 2; ++how) {
    Feel::SetReducedMotion(how == 0);
    Feel::SetPlatformReducedMotion(how == 1);
    EXPECT_TRUE(Feel::ReducedMotion());
    shake->Shake();
    for (int i = 0; i < 10; ++i) {
      engine->Step();
      EXPECT_EQ(cam.position(), home);
    }
  }
}

TEST_F(FeelTest, TheSettingsPanelFlipsItsSwitchesAndKeepsThemInTheSettings) {
  SettingsPanel* panel = Find<SettingsPanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->rows.size(), 4u);
  EXPECT_FALSE(panel->IsOpen());
  panel->Flip(2);  // shut: a touch does nothing
  EXPECT_TRUE(Feel::Haptics());
  panel->Open();
  // Finds a row by its meaning, so the order of the rows may change. A missing row gives -1, which
  // the asserts below stop before the cast to size_t turns it into a huge index.
  const auto row = [&](SettingsPanel::Switch what) {
    for (size_t i = 0; i < panel->rows.size(); ++i)
      if (panel->rows[i].what == what) return int(i);
    return -1;
  };
  const int haptics = row(SettingsPanel::Switch::Haptics);
  const int motion = row(SettingsPanel::Switch::ReducedMotion);
  ASSERT_GE(haptics, 0);
  ASSERT_GE(motion, 0);
  EXPECT_EQ(panel->rows[size_t(haptics)].state->text, "ON");
  EXPECT_EQ(panel->rows[size_t(motion)].state->text, "OFF");
  panel->Flip(haptics);
  panel->Flip(motion);
  EXPECT_EQ(panel->rows[size_t(haptics)].state->text, "OFF");
  EXPECT_EQ(panel->rows[size_t(motion)].state->text, "ON");
  // Reloaded while the panel is still open: a flip must be saved at once, not on Close.
  eng::Settings::Reload();
  EXPECT_FALSE(Feel::Haptics());
  EXPECT_TRUE(Feel::ReducedMotionSetting());
  // The raw text pins the key names and the 0/1 form, since renaming a key would lose choices
  // already saved.
  const std::string file = testutil::ReadBytes(dir / "settings.txt");
  EXPECT_NE(file.find("haptics=0"), std::string::npos) << file;
  EXPECT_NE(file.find("reducedMotion=1"), std::string::npos) << file;
  panel->Close();
  EXPECT_FALSE(panel->IsOpen());
}

}  // namespace
}  // namespace game
