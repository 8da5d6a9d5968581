// The main screen (texts on activation, the tap-to-play action) and the follow camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/level/camera_follow.h"
#include "game/level/level_run.h"
#include "game/level/ui_manager.h"
#include "game/presentation/pulsate.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/ui_line.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/level_wiring.h"
#include "level_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {
namespace {

using eng::Vec3;

// Drives the real UIManager, WinPanel and CameraFollow on small hand-built scenes and checks what
// each leaves in texts, scales and positions after a set number of frames. This fixture builds the
// main screen under a canvas, wires it while inactive, and lets Show activate it. The tests then
// tap or step the engine and read the widgets through the pointers kept here. The camera tests
// further down use a fixture of their own on the same LevelFixture base.
class MainScreenTest : public level_test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    eng::Scene::BuildScope build(scene());
    eng::GameObject* canvasGo = scene().CreateObject("Canvas");
    canvasGo->AddComponent<eng::Canvas>();
    eng::Transform* c = &canvasGo->transform();
    eng::RectTransform* b = eng::CreateUiObject(scene(), "TapToPlay", c, eng::Vec2(300.f, 100.f));
    b->gameObject().AddComponent<eng::Image>();
    btn = b->gameObject().AddComponent<eng::Button>();
    pulse = b->gameObject().AddComponent<Pulsate>();
    level = eng::CreateUiObject(scene(), "Level", c)->gameObject().AddComponent<eng::Text>();
    coins = eng::CreateUiObject(scene(), "Coins", c)->gameObject().AddComponent<eng::Text>();
    coin = &eng::CreateUiObject(scene(), "Coin", c)->transform();
    for (int i = 0; i < 2; ++i) {
      eng::RectTransform* bar = eng::CreateUiObject(scene(), "Bar", c, eng::Vec2(200.f, 10.f));
      lines[i] = bar->gameObject().AddComponent<UILine>();
      lines[i]->minWidth = 50.f;
      lines[i]->maxWidth = 400.f;
    }
    screen = scene().CreateObject("UIManager");
    // Inactive before UIManager is added, so its activation code runs in Show, once the fields
    // below are set and the screen is wired.
    screen->SetActive(false);
    ui = screen->AddComponent<UIManager>();
    ui->tapToPlayBtn = btn;
    ui->levelText = level;
    ui->coinsText = coins;
    ui->coinsImage = coin;
    btn->onClick.Add(ui, &UIManager::PlayGame);
    WireMainScreen(*ui, razor, {lines[0], lines[1]}, {});
  }
  // The record goes in before the activation, which is when the texts are filled. Step the engine
  // once before the first call, or the store's own load would replace the record.
  void Show(PlayerData record) {
    SaveData::data() = record;
    screen->SetActive(true);
  }

  eng::Button* btn = nullptr;
  Pulsate* pulse = nullptr;
  eng::Text* level = nullptr;
  eng::Text* coins = nullptr;
  eng::Transform* coin = nullptr;
  UILine* lines[2] = {};
  eng::GameObject* screen = nullptr;
  UIManager* ui = nullptr;
};

TEST_F(MainScreenTest, ActivationShowsTheLevelAndTheBalance) {
  engine->Step(1);  // the store loads a fresh record
  // The last balance is the largest int32: it must print in full, and adding 100 to it leaves it
  // unchanged, as sums stop at the limit.
  const struct {
    int day, coins;
    const char *levelText, *coinsText;
  } cases[] = {{0, 0, "LEVEL 0", "0"},
               {7, 350, "LEVEL 7", "350"},
               {12, 2147483647, "LEVEL 12", "2147483647"}};
  for (const auto& c : cases) {
    Show(PlayerData(c.day, c.coins));
    EXPECT_EQ(level->text, c.levelText);
    EXPECT_EQ(coins->text, c.coinsText);
    // Only activation reads the record.
    SaveData::data().AddCoins(100);
    engine->Step(3);
    EXPECT_EQ(coins->text, c.coinsText);
    // Switched off so that the next Show is a new activation and fills the texts again.
    screen->SetActive(false);
  }
}

TEST_F(MainScreenTest, TapToPlayClearsTheScreenAndSwitchesTheRazorOn) {
  engine->Step(1);
  Show(PlayerData(2, 40));
  engine->Step(60);  // bars breathing, button beating
  // Without this, the later check that the beat has stopped would also pass for a beat that never
  // began.
  ASSERT_TRUE(pulse->sequence.IsActive());
  EXPECT_FALSE(razor->active);

  int clicks = 0;
  // Added after PlayGame, so it also shows that later listeners still hear the tap that makes the
  // button non-interactable.
  btn->onClick.Add(&clicks, [&clicks] { ++clicks; });
  btn->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(razor->active);
  EXPECT_FALSE(btn->interactable);
  EXPECT_FALSE(pulse->sequence.IsActive());
  for (UILine* l : lines) EXPECT_FALSE(l->sequence.IsActive());

  engine->Step(26);  // 0.5 s of shrinking (it starts a frame after the tap)
  for (eng::Transform* t : {&btn->transform(), &level->transform(), coin, &coins->transform()})
    EXPECT_EQ(t->localScale(), Vec3(0.f)) << t->gameObject().name();

  // A second tap does nothing: the button no longer fires.
  btn->Click();
  EXPECT_EQ(clicks, 1);
  // Together with the 26 steps above this makes 56, or 1.12 s at 0.02 s a step, enough for the
  // bars' full second of closing.
  engine->Step(30);
  EXPECT_EQ(level->transform().localScale(), Vec3(0.f));
  // Zero is below the minWidth of 50, so a bar still breathing between its limits could not pass.
  for (UILine* l : lines) EXPECT_EQ(l->rt->sizeDelta().x, 0.f);  // closed in 1 s
}

TEST_F(MainScreenTest, ShowWinPanelOpensThePanelWithTheBalanceAndItsStars) {
  engine->Step(1);
  eng::Transform* stars[3] = {};
  eng::Text* balance = nullptr;
  eng::GameObject* panelGo = nullptr;
  {
    eng::Scene::BuildScope build(scene());
    panelGo = scene().CreateObject("WinPanel");
    panelGo->SetActive(false);
    auto* panel = panelGo->AddComponent<WinPanel>();
    for (int i = 0; i < 3; ++i) {
      stars[i] = &scene().CreateObject("Star", &panelGo->transform())->transform();
      // Child order matters: Burst is child 0 and Graphic child 1, the one read below. Both start
      // at zero scale, so a Graphic at scale 1 means its star was awarded.
      scene().CreateObject("Burst", stars[i])->transform().SetLocalScale(Vec3(0.f));
      scene().CreateObject("Graphic", stars[i])->transform().SetLocalScale(Vec3(0.f));
      panel->stars.push_back(stars[i]);
    }
    balance = scene().CreateObject("Coins", &panelGo->transform())->AddComponent<eng::Text>();
    panel->coinsText = balance;
    ui->winPanel = panel;
    auto* run = scene().CreateObject("LevelRun")->AddComponent<LevelRun>();
    run->negativeCount = 3;
    WireWinPanel(*panel, run);
  }
  Show(PlayerData(4, 260));
  ui->ShowWinPanel();
  EXPECT_TRUE(panelGo->activeInHierarchy());
  EXPECT_EQ(balance->text, "260");
  engine->Step(150);  // three negative reactions: two stars
  EXPECT_EQ(stars[0]->GetChild(1)->localScale(), Vec3(1.f));
  EXPECT_EQ(stars[1]->GetChild(1)->localScale(), Vec3(1.f));
  EXPECT_EQ(stars[2]->GetChild(1)->localScale(), Vec3(0.f));
}

// Puts the target at the origin and the camera at (0, 4, -4), so the offset the follower takes
// equals the camera's starting position.
class CameraFollowTest : public level_test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    target = scene().CreateObject("Target");
    target->transform().SetPosition(Vec3(0.f, 0.f, 0.f));
    camGo->transform().SetPosition(Vec3(0.f, 4.f, -4.f));
    // On another object: it moves the main camera wherever it sits.
    follow = scene().CreateObject("Follower")->AddComponent<CameraFollow>();
    follow->toFollow = target;
  }
  eng::Vec3 cam() const { return camGo->transform().position(); }

  eng::GameObject* target = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, TrailsAtTheStartingOffsetClosingAFractionOfTheGapPerFrame) {
  // The fraction is speed times dt, capped at 1: 10 * 0.25 = 2.5 counts as 1, while 2 * 0.1 gives
  // 0.2.
  const struct {
    float speed, dt, fraction;
  } cases[] = {{4.f, 0.25f, 1.f}, {10.f, 0.25f, 1.f}, {2.f, 0.1f, 0.2f}, {0.f, 0.25f, 0.f}};
  for (const auto& c : cases) {
    // Rebuilds the scene so each case takes its offset afresh. The framework's own SetUp and
    // TearDown still run around the loop, so both must bear being repeated.
    SetUp();
    follow->speed = c.speed;
    engine->Frame(c.dt);  // takes the offset
    EXPECT_EQ(follow->offset, Vec3(0.f, 4.f, -4.f));
    target->transform().SetPosition(Vec3(0.3f, 0.1f, 7.7f));
    const Vec3 before = cam();
    // The goal is (0.3, 4.1, 3.7). At a fraction of 0.2 the camera covers a fifth of the gap (0.3,
    // 0.1, 7.7) and ends near (0.06, 4.02, -2.46).
    const Vec3 goal = Vec3(0.3f, 0.1f, 7.7f) + follow->offset;
    engine->Frame(c.dt);
    SCOPED_TRACE("speed " + std::to_string(c.speed));
    if (c.fraction == 1.f)
      EXPECT_EQ(cam(), goal);  // exactly, not within a rounding error
    else
      EXPECT_NEAR(glm::length(cam() - (before + (goal - before) * c.fraction)), 0.f, 1e-5f);
    EXPECT_EQ(camGo->transform().rotation(), eng::Identity());
    TearDown();
  }
}

TEST_F(CameraFollowTest, AGoneTargetLeavesTheCameraWhereItIs) {
  // Fast enough to close the whole gap in one step, so the expected positions are exact.
  follow->speed = 100.f;
  // The offset must be taken before the target moves; the camera then lands on (0, 0, 5) + (0, 4,
  // -4) = (0, 4, 1).
  engine->Step(2);
  target->transform().SetPosition(Vec3(0.f, 0.f, 5.f));
  engine->Step(1);
  const Vec3 at = cam();
  EXPECT_EQ(at, Vec3(0.f, 4.f, 1.f));
  scene().Destroy(target);
  target->transform().SetPosition(Vec3(0.f, 0.f, 50.f));  // marked: no longer followed
  engine->Step(5);
  EXPECT_EQ(cam(), at);
  camGo->transform().SetPosition(Vec3(9.f));  // the ending's tweens move it; the follower never
  engine->Step(5);
  EXPECT_EQ(cam(), Vec3(9.f));
}

}  // namespace
}  // namespace game
