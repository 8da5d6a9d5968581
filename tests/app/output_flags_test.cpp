// The executable's output flags as a hostile or careless user gives them: FIFOs, devices,
// directories, links and missing folders are refused at once with a message (never waited on,
// never replaced), an output that cannot be written in full ends the run with a non-zero code,
// and --until-level behind the progress exits at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "game/level/player_data_file.h"
#include "tests/io/temp_dir.h"

namespace {

// The exit code; the run is stopped after 60 s (a hang shows as 124). `prefix` runs in the
// game's own shell before it (a limit set there leaves the log alone).
int RunGame(const std::string& args, const std::string& log = "/dev/null",
            const std::string& prefix = "") {
  const std::string cmd =
      "(" + prefix + "timeout 60 '" + SHAVERUN_EXE + "' " + args + " >/dev/null) 2>'" + log + "'";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with every file write failing (a file size limit of nothing fails writes as a full
// disk does); the log goes through a pipe, which the limit leaves alone.
int RunGameWithoutSpace(const std::string& args, const std::string& log, const std::string& code) {
  const std::string cmd = "(sh -c \"trap '' XFSZ; ulimit -f 0; exec timeout 60 '" +
                          std::string(SHAVERUN_EXE) + "' " + args +
                          "\" 2>&1 >/dev/null; echo $? >'" + code + "') | cat >'" + log + "'";
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::atoi(testutil::ReadBytes(code).c_str());
}

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

class OutputFlags : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    testutil::WriteBytes(dir / "target", "keep");
  }
  std::string Data() const { return " --data-dir '" + dir / "data" + "'"; }
  testutil::TempDir dir;
};

// Each output flag with each target that is not a regular file (or a new one in an existing
// folder): refused at start with exit code 2 and a line naming the flag and the path, and the
// thing at the path left as it was.
TEST_F(OutputFlags, NonRegularTargetsAndMissingFoldersAreRefusedAtOnce) {
  const std::string targets[] = {"fifo", "folder", "link", "missing/out"};
  for (const char* flag : {"--record", "--audio-out", "--frame-stats"}) {
    for (const std::string& t : targets) {
      SCOPED_TRACE(std::string(flag) + " " + t);
      const std::string log = dir / "log";
      EXPECT_EQ(RunGame("--headless --frames 3" + Data() + " " + flag + " '" + dir / t + "'", log),
                2);
      const std::string said = testutil::ReadBytes(log);
      EXPECT_NE(said.find(flag), std::string::npos) << said;
      EXPECT_NE(said.find(dir / t), std::string::npos) << said;
    }
  }
  EXPECT_EQ(RunGame("--headless --frames 3" + Data() + " --frame-stats /dev/full"), 2);
  // --screenshot is refused before any window opens.
  for (const std::string& t : targets) {
    SCOPED_TRACE("--screenshot " + t);
    EXPECT_EQ(RunGame("--frames 3" + Data() + " --screenshot '" + dir / t + "'"), 2);
  }
  struct stat st;
  ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testutil::ReadBytes(dir / "target"), "keep");
  EXPECT_NE(::access((dir / "missing").c_str(), F_OK), 0);
}

// A disk that fills up mid-run (here a file size limit, which fails writes the same way) loses
// part of the output: the run says so and exits with 1, where a complete one exits with 0.
TEST_F(OutputFlags, AnOutputCutShortEndsTheRunWithAnError) {
  for (const char* flag : {"--frame-stats", "--record", "--audio-out"}) {
    SCOPED_TRACE(flag);
    const std::string log = dir / "log";
    const std::string args = std::string("--headless --autoplay --seed 1 --frames 300") + Data() +
                             " " + flag + " '" + dir / "out" + "'";
    EXPECT_EQ(RunGameWithoutSpace(args, log, dir / "code"), 1);
    EXPECT_NE(testutil::ReadBytes(log).find(flag), std::string::npos);
    EXPECT_EQ(RunGame(args), 0);
  }
}

TEST_F(OutputFlags, AScreenshotGoesToANewFileOrReplacesARegularOne) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string prefix = "xvfb-run -a -s '-screen 0 1280x1280x24 -nolisten tcp' ";
  EXPECT_EQ(RunGame("--frames 3" + Data() + " --screenshot '" + dir / "new.png" + "'", "/dev/null",
                    prefix),
            0);
  EXPECT_EQ(testutil::ReadBytes(dir / "new.png").substr(1, 3), "PNG");
  EXPECT_EQ(RunGame("--frames 3" + Data() + " --screenshot '" + dir / "target" + "'", "/dev/null",
                    prefix),
            0);
  EXPECT_EQ(testutil::ReadBytes(dir / "target").substr(1, 3), "PNG");
}

// Progress already past the level asked for: nothing would ever end the run, so it ends at once.
TEST_F(OutputFlags, UntilALevelBehindTheProgressExitsAtOnce) {
  ASSERT_EQ(::mkdir((dir / "data").c_str(), 0755), 0);
  testutil::WriteBytes(dir / "data/player.dat",
                       game::PlayerDataFile::Encode(game::PlayerData(5, 500)));
  const std::string log = dir / "log";
  EXPECT_EQ(RunGame("--headless --autoplay --until-level 3" + Data(), log), 2);
  EXPECT_NE(testutil::ReadBytes(log).find("--until-level 3"), std::string::npos);
  // At the level itself it ends as soon as the level starts, as ever.
  EXPECT_EQ(RunGame("--headless --autoplay --until-level 5" + Data()), 0);
}

}  // namespace
