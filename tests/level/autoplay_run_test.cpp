// The executable with the scripted player, headless: a whole first level is played, won and
// collected, and the progress file, the analytics events and the next level's start show it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "game/level/collection_file.h"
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

// Six won levels earn 600 coins; from the shop's first day the scripted player buys what it can,
// so the balance is what the collection's purchases (and gifts) leave of them.
TEST(AutoplayRun, FromDayZeroToDaySixTheScriptedPlayerShopsAndTheFilesAgree) {
  testutil::TempDir dir;
  const std::string data = dir / "data";
  ASSERT_EQ(RunGame("--headless --autoplay --seed 1 --until-level 6 --data-dir '" + data + "'"), 0);
  const auto record = game::PlayerDataFile::Decode(testutil::ReadBytes(data + "/player.dat"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->currentDay, 6);
  game::Collection c;
  std::string why;
  ASSERT_TRUE(game::CollectionFile::Decode(testutil::ReadBytes(data + "/collection.json"), c, why))
      << why;
  EXPECT_FALSE(c.purchases.empty());
  EXPECT_LT(record->coins, 600);
  EXPECT_EQ(record->coins, 600 - c.NetSpent());
  EXPECT_EQ(c.chosen, c.purchases.back().skin) << "what it bought last, it wears";
  for (const auto& p : c.purchases) EXPECT_GE(p.day, 3);
  const std::string events = testutil::ReadBytes(data + "/analytics.jsonl");
  EXPECT_NE(events.find("{\"event\":\"shop-bought\",\"item\":\"mint\",\"price\":300,"
                        "\"level\":\"3\"}\n"),
            std::string::npos)
      << events;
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
