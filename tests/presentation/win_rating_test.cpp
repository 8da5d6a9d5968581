// The win panel's rating line: the words under the stars follow the stars earned.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/level/level_run.h"
#include "game/level/save_data.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/win_panel_ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/io/storage.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "tests/io/temp_dir.h"

namespace {

struct Case {
  int negatives;
  int stars;
  const char* words;
};

class WinRatingTest : public ::testing::TestWithParam<Case> {};

TEST_P(WinRatingTest, LineUnderTheStarsNamesTheStarsEarned) {
  const Case c = GetParam();
  testutil::TempDir dir;
  eng::Screen::SetSize(540, 960);
  eng::Storage::SetDataDir(dir.path());
  {
    // The engine lives in its own block, so it and its scene are destroyed before the data
    // directory is reset and before the temporary directory goes.
    eng::Engine engine;
    eng::Scene& s = engine.SetScene(std::make_unique<eng::Scene>("rating"));
    game::WinPanel* panel = nullptr;
    {
      eng::Scene::BuildScope build(s);
      s.CreateObject("SaveData")->AddComponent<game::SaveData>();
      auto* run = s.CreateObject("LevelRun")->AddComponent<game::LevelRun>();
      // The count is written straight into the run, so no level has to be played, and it is in
      // place before the panel is wired to the run.
      run->negativeCount = c.negatives;
      eng::GameObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<eng::Canvas>();
      panel = game::CreateWinPanel(s, canvas->transform());
      game::WireWinPanel(*panel, run);
    }
    // The table's star count is checked against the run's own rule first, so a moved threshold
    // shows up here and not as a puzzling wrong phrase below.
    ASSERT_EQ(game::LevelRun::StarsFor(c.negatives), c.stars);
    ASSERT_NE(panel->ratingText.get(), nullptr);
    panel->gameObject().SetActive(true);
    panel->Show();
    panel->StartAnimation();
    EXPECT_EQ(panel->ratingText->text, c.words);
  }
  eng::Storage::SetDataDir("");
}

// The counts sit on both sides of each change: 2 still earns three stars and 3 earns two; 5 still
// earns two and 6 earns one. 11 shows that a larger count keeps the last phrase.
INSTANTIATE_TEST_SUITE_P(Stars, WinRatingTest,
                         ::testing::Values(Case{0, 3, "SILKY SMOOTH"}, Case{2, 3, "SILKY SMOOTH"},
                                           Case{3, 2, "NICE AND SMOOTH"},
                                           Case{5, 2, "NICE AND SMOOTH"},
                                           Case{6, 1, "A LITTLE PRICKLY"},
                                           Case{11, 1, "A LITTLE PRICKLY"}));

}  // namespace
