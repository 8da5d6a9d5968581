// The executable with the scripted player, headless: a whole first level is played, won and
// collected, and the progress file, the analytics events and the next level's start show it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "game/level/player_data_file.h"
#include "tests/io/temp_dir.h"

namespace {

int RunGame(const std::string& args) {
  const std::string cmd = std::string("'") + SHAVERUN_EXE + "' " + args + " 2>/dev/null";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AutoplayRun, TheFirstLevelIsWonCollectedAndTheSecondStarts) {
  testutil::TempDir dir;
  const std::string data = dir / "data";
  // 40 s of game time at 60 frames a second; a level of four pieces with its final stage and
  // the collecting takes under 30.
  ASSERT_EQ(RunGame("--headless --autoplay --seed 1 --frames 2400 --data-dir '" + data + "'"), 0);
  EXPECT_EQ(testutil::ReadBytes(data + "/player.dat"),
            game::PlayerDataFile::Encode(game::PlayerData(1, 100)));
  EXPECT_EQ(testutil::ReadBytes(data + "/analytics.jsonl"),
            "{\"event\":\"level-started\",\"level\":\"0\"}\n"
            "{\"event\":\"level-finished\",\"completed\":true,\"score\":1.0,\"level\":\"0\"}\n"
            "{\"event\":\"level-started\",\"level\":\"1\"}\n");
}

// A tall phone screen (1440x3200): the scripted swipe follows the screen, so the peel still
// counts and the level is won as on the default screen.
TEST(AutoplayRun, ATallScreenIsWonToo) {
  testutil::TempDir dir;
  const std::string data = dir / "data";
  ASSERT_EQ(RunGame("--headless --autoplay --seed 1 --window 1440x3200 --frames 2400 --data-dir '" +
                    data + "'"),
            0);
  EXPECT_EQ(testutil::ReadBytes(data + "/player.dat"),
            game::PlayerDataFile::Encode(game::PlayerData(1, 100)));
}

}  // namespace
