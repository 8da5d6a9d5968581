// Runs the built game executable as a player would, headless, and checks what it leaves on disk.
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

TEST(HeadlessRun, FiveFramesCreateTheProgressFileAndTheNextRunLoadsIt) {
  testutil::TempDir dir;
  const std::string data = dir / "data dir";  // a space, as home directories may have
  ASSERT_EQ(RunGame("--headless --frames 5 --data-dir '" + data + "'"), 0);
  const std::string bytes = testutil::ReadBytes(data + "/player.dat");
  EXPECT_EQ(bytes, game::PlayerDataFile::Encode(game::PlayerData(0, 0)));

  testutil::WriteBytes(data + "/player.dat", game::PlayerDataFile::Encode(game::PlayerData(5, 40)));
  ASSERT_EQ(RunGame("--headless --frames 5 --data-dir '" + data + "'"), 0);
  EXPECT_EQ(testutil::ReadBytes(data + "/player.dat"),
            game::PlayerDataFile::Encode(game::PlayerData(5, 40)));
}

TEST(HeadlessRun, HelpAndBadFlagsExitCleanly) {
  EXPECT_EQ(RunGame("--help >/dev/null"), 0);
  EXPECT_NE(RunGame("--frames nope"), 0);
}

}  // namespace
