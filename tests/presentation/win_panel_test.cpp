#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/level/level_run.h"
#include "game/level/player_data_file.h"
#include "game/level/save_data.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/win_panel_ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tests/io/temp_dir.h"

namespace {

using eng::Vec3;

constexpr float kStep = 0.02f;
constexpr const char* kScene = "win-panel-test";

// The negative count the next built scene's reactions manager starts with.
int g_negatives = 0;

void BuildPanelScene(eng::Scene& s) {
  s.CreateObject("SaveData")->AddComponent<game::SaveData>();
  auto* run = s.CreateObject("LevelRun")->AddComponent<game::LevelRun>();
  run->negativeCount = g_negatives;
  eng::GameObject* canvas = s.CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>()->matchWidthOrHeight = 0.5f;
  game::WireWinPanel(*game::CreateWinPanel(s, canvas->transform()), run);
}

// A level's end: the progress store, the reactions manager with a chosen negative count and the
// win panel from its real scene data, in a registered scene so that collecting can reload it.
class WinPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Screen::SetSize(540, 960);
    eng::Storage::SetDataDir(dir.path());
    eng::Random::Global().Seed(3);
    engine = std::make_unique<eng::Engine>();
    input = &engine->System<eng::InputSystem>().Scripted();
    engine->RegisterScene(kScene, BuildPanelScene);
  }
  void TearDown() override {
    engine.reset();
    eng::Storage::SetDataDir("");
  }
  void Load(int negatives, int coins = 0) {
    g_negatives = negatives;
    engine->LoadScene(kScene);
    game::SaveData::data() = game::PlayerData(3, coins);
    panel = engine->activeScene()->FindObjectOfType<game::WinPanel>(true);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->gameObject().activeSelf());
  }
  // What UIManager::ShowWinPanel does.
  void Open() {
    panel->gameObject().SetActive(true);
    panel->Show();
    panel->StartAnimation();
  }
  void Seconds(float s) { engine->Step(static_cast<int>(std::lround(s / kStep))); }
  int StarsShown() const {
    int n = 0;
    for (eng::Transform* slot : panel->stars) n += slot->GetChild(1)->localScale().x > 0.99f;
    return n;
  }
  std::string Balance() const { return panel->coinsText->text; }
  eng::Button* Collect() const { return panel->collect->gameObject().GetComponent<eng::Button>(); }
  // Seconds from opening until the idle loop of the collect button runs, for `stars` stars.
  float UntilIdle(int stars) const {
    return stars * panel->betweenStarsTime + 0.5f * panel->buttonAppearTime + 1.4f + 0.1f;
  }
  int SavedCoins() const {
    game::SaveData::Flush();
    auto bytes = eng::Storage::ReadFile(game::SaveData::savePath());
    if (!bytes) return -1;
    auto rec = game::PlayerDataFile::Decode(*bytes);
    return rec ? rec->coins : -1;
  }

  testutil::TempDir dir;
  eng::LogCapture log;
  std::unique_ptr<eng::Engine> engine;
  eng::ScriptedInput* input = nullptr;
  game::WinPanel* panel = nullptr;
};

TEST(StarRule, NegativeReactionsTurnIntoOneToThreeStars) {
  const struct {
    int negatives, stars;
  } cases[] = {{0, 3}, {2, 3}, {3, 2}, {5, 2}, {6, 1}, {40, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(game::LevelRun::StarsFor(c.negatives), c.stars) << c.negatives << " negatives";
}

struct StarCase {
  int negatives, stars;
};

class StarsTest : public WinPanelTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarsTest, LightsTheStarsOfTheNegativeCountThenBringsInTheButton) {
  const int stars = GetParam().stars;
  Load(GetParam().negatives, 70);
  Open();
  EXPECT_EQ(Balance(), "70");
  // The button starts growing betweenStarsTime after the last star started, whatever the count.
  const float buttonAt = stars * panel->betweenStarsTime;
  Seconds(buttonAt - kStep);
  EXPECT_EQ(panel->collect->localScale(), Vec3(0.f));
  // Each wait ends on the first frame that reaches it: up to a frame late per star.
  engine->Step(stars + 2);
  EXPECT_GT(panel->collect->localScale().x, 0.f);
  Seconds(UntilIdle(stars) - buttonAt - (stars + 1) * kStep);
  EXPECT_EQ(StarsShown(), stars);
  for (int i = 0; i < 3; ++i) {
    eng::Transform* burst = panel->stars[static_cast<size_t>(i)]->GetChild(0);
    const auto* img = burst->gameObject().GetComponent<eng::Image>();
    if (i < stars) {
      EXPECT_NEAR(burst->localScale().x, 2.f, 1e-4f);
      EXPECT_NEAR(img->color.a, 0.f, 1e-4f);
    } else {
      EXPECT_EQ(burst->localScale(), Vec3(0.f));
      EXPECT_EQ(img->color.a, 1.f);
    }
  }
  EXPECT_TRUE(panel->sequence.IsActive());
  // The idle loop keeps the button beating between 0.95 and 1.
  float lo = 2.f, hi = 0.f;
  for (int i = 0; i < 80; ++i) {
    engine->Step(1);
    lo = std::min(lo, panel->collect->localScale().x);
    hi = std::max(hi, panel->collect->localScale().x);
  }
  EXPECT_NEAR(lo, 0.95f, 0.01f);
  EXPECT_NEAR(hi, 1.f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(NegativeCounts, StarsTest,
                         ::testing::Values(StarCase{0, 3}, StarCase{2, 3}, StarCase{3, 2},
                                           StarCase{5, 2}, StarCase{6, 1}));

TEST_F(WinPanelTest, CollectFliesTwentyCoinsCreditsOneHundredOnceAndReloadsTheScene) {
  Load(1, 250);
  Open();
  Seconds(UntilIdle(3));
  const eng::InstanceId before = panel->GetInstanceID();
  eng::Button* btn = Collect();
  btn->Click();
  btn->Click();  // already non-interactable
  EXPECT_FALSE(btn->interactable);

  std::set<eng::InstanceId> coins;
  std::vector<std::string> shown{Balance()};
  int creditedFrame = -1;
  for (int frame = 0; frame < 200; ++frame) {
    btn->Click();  // later presses do nothing either
    engine->Step(1);
    game::WinPanel* now = engine->activeScene()->FindObjectOfType<game::WinPanel>(true);
    if (now->GetInstanceID() != before) {
      // Reloaded about a second after the credit; the fresh panel waits, inactive.
      EXPECT_NEAR((frame - creditedFrame) * kStep, 1.f, 0.05f);
      EXPECT_FALSE(now->gameObject().activeSelf());
      EXPECT_EQ(game::SaveData::data().coins, 350);
      EXPECT_EQ(coins.size(), 20u);
      EXPECT_EQ(shown, (std::vector<std::string>{"250", "350"}));
      return;
    }
    for (eng::Transform* c : panel->transform().children())
      if (c->gameObject().name() == "Coin") coins.insert(c->gameObject().GetInstanceID());
    if (Balance() != shown.back()) {
      shown.push_back(Balance());
      creditedFrame = frame;
      // Credited and saved in the same moment, after the tenth pair and one more wait.
      EXPECT_EQ(game::SaveData::data().coins, 350);
      EXPECT_EQ(SavedCoins(), 350);
      EXPECT_EQ(coins.size(), 20u);
      EXPECT_GE(frame * kStep, 1.f - kStep);
      EXPECT_LE(frame * kStep, 1.4f + 2 * kStep);
    } else if (creditedFrame < 0) {
      EXPECT_NE(SavedCoins(), 350);
    }
  }
  FAIL() << "the scene was never reloaded";
}

TEST_F(WinPanelTest, PressingWhileTheButtonAppearsStopsItsTweensButTheCollectGoesOn) {
  Load(0, 0);
  Open();
  Seconds(3 * panel->betweenStarsTime + 0.1f);  // the button is growing
  const Vec3 growing = panel->collect->localScale();
  ASSERT_GT(growing.x, 0.f);
  ASSERT_LT(growing.x, 1.f);
  Collect()->Click();
  engine->Step(1);
  EXPECT_EQ(panel->collect->localScale(), growing);  // the grow was killed
  // The appearing routine goes on and starts the idle loop again; the coins and the reload too.
  bool idleAgain = false;
  const eng::InstanceId before = panel->GetInstanceID();
  for (int frame = 0; frame < 200; ++frame) {
    engine->Step(1);
    if (engine->activeScene()->FindObjectOfType<game::WinPanel>(true)->GetInstanceID() != before)
      break;
    idleAgain = idleAgain || panel->sequence.IsActive();
  }
  EXPECT_TRUE(idleAgain);
  EXPECT_EQ(game::SaveData::data().coins, 100);
}

TEST_F(WinPanelTest, ACoinsTargetIsFixedWhenItIsLaunched) {
  Load(0, 0);
  Open();
  Seconds(UntilIdle(3));
  const Vec3 target = panel->coinTarget->position();
  Collect()->Click();
  engine->Step(1);
  eng::Transform* coin = nullptr;
  for (eng::Transform* c : panel->transform().children())
    if (c->gameObject().name() == "Coin") coin = c;
  ASSERT_NE(coin, nullptr);
  const eng::Ref<eng::GameObject> ref = &coin->gameObject();
  panel->coinTarget->SetPosition(target + Vec3(-300.f, -200.f, 0.f));
  Vec3 last = coin->position();
  for (int i = 0; i < 60 && ref.get(); ++i) {
    last = coin->position();
    engine->Step(1);
  }
  EXPECT_FALSE(ref.get()) << "the coin is destroyed on arrival";
  EXPECT_LT(glm::length(last - target), 3.f);
}

TEST_F(WinPanelTest, TheSKeyReplaysShowAndTheStarsOnlyWhileThePanelIsActive) {
  Load(4, 10);
  panel->coinsText->text = "-";
  input->PressKey(eng::Key::S);
  Seconds(0.1f);
  EXPECT_EQ(Balance(), "-");  // an inactive panel ignores the key
  Open();
  Seconds(UntilIdle(2));
  EXPECT_EQ(StarsShown(), 2);
  game::SaveData::data().coins = 64;
  const eng::Sequence idle = panel->sequence;
  input->PressKey(eng::Key::S);
  engine->Step(1);
  EXPECT_EQ(Balance(), "64");
  Seconds(UntilIdle(2));
  EXPECT_EQ(StarsShown(), 2);
  // The replayed button routine built a new idle loop.
  EXPECT_TRUE(panel->sequence.IsActive());
  EXPECT_FALSE(panel->sequence == idle);
}

}  // namespace
