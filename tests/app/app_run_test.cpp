// The executable as a player runs it: a new seed on every launch unless one is given, the window
// size flag, a pause in the middle of a level that changes nothing, and a recorded level whose
// replay ends in the same progress file and the same picture, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/level/player_data_file.h"
#include "tests/io/temp_dir.h"

namespace {

int RunGame(const std::string& args, const std::string& log = "/dev/null") {
  const std::string cmd = std::string("'") + SHAVERUN_EXE + "' " + args + " 2>'" + log + "'";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A windowed run under a private X server; false when xvfb-run is not installed.
bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }
int RunWindowed(const std::string& args) {
  const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1280x24 -nolisten tcp' '" +
                          std::string(SHAVERUN_EXE) + "' " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SeedLine(const std::string& log) {
  const size_t at = log.find("seed ");
  return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

TEST(Seeds, EachLaunchWithoutASeedDrawsAndLogsANewOne) {
  testutil::TempDir dir;
  ASSERT_EQ(RunGame("--headless --frames 1 --data-dir '" + dir / "d" + "'", dir / "a.log"), 0);
  ASSERT_EQ(RunGame("--headless --frames 1 --data-dir '" + dir / "d" + "'", dir / "b.log"), 0);
  const std::string a = SeedLine(testutil::ReadBytes(dir / "a.log"));
  const std::string b = SeedLine(testutil::ReadBytes(dir / "b.log"));
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  ASSERT_EQ(
      RunGame("--headless --frames 1 --seed 42 --data-dir '" + dir / "d" + "'", dir / "c.log"), 0);
  EXPECT_EQ(SeedLine(testutil::ReadBytes(dir / "c.log")), "seed 42");
}

TEST(WindowFlag, BadSizesAreRefused) {
  for (const char* bad :
       {"0x960", "540x0", "x960", "540x", "540*960", "abcx10", "99999x5", "540x960x2", "-5x10"}) {
    EXPECT_EQ(RunGame(std::string("--headless --frames 1 --window ") + bad), 2) << bad;
  }
  testutil::TempDir dir;
  EXPECT_EQ(RunGame("--headless --frames 1 --window 960x540 --data-dir '" + dir / "d" + "'"), 0);
}

// Two seeded autoplayed runs, one paused mid-level for five seconds of wall time.
TEST(Pause, APauseMidLevelChangesNothing) {
  testutil::TempDir dir;
  const std::string common = "--headless --autoplay --seed 1 --frames 2400 ";
  ASSERT_EQ(RunGame(common + "--data-dir '" + dir / "a" + "' --audio-out '" + dir / "a.wav" + "'"),
            0);
  ASSERT_EQ(RunGame(common + "--pause-at 700 --pause-seconds 5 --data-dir '" + dir / "b" +
                    "' --audio-out '" + dir / "b.wav" + "'"),
            0);
  const std::string progress = testutil::ReadBytes(dir / "a/player.dat");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(testutil::ReadBytes(dir / "b/player.dat"), progress);
  EXPECT_EQ(testutil::ReadBytes(dir / "b/analytics.jsonl"),
            testutil::ReadBytes(dir / "a/analytics.jsonl"));
  // The audio paused and went on where it stopped: the mixes are the same samples.
  const std::string wav = testutil::ReadBytes(dir / "a.wav");
  EXPECT_GT(wav.size(), 44u);
  EXPECT_TRUE(testutil::ReadBytes(dir / "b.wav") == wav);
}

// With a window the drawing phases' GPU times come back from timer queries a few frames late and
// land on the lines of the frames they belong to (GL 3.3 core always has timer queries).
TEST(FrameStats, AWindowedRunWritesTheGpuTimeOfEachPhase) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  testutil::TempDir dir;
  const std::string csv = dir / "frames.csv";
  const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1280x24 -nolisten tcp' '" +
                          std::string(SHAVERUN_EXE) + "' --window 270x480 --frames 40 --seed 1 " +
                          "--autoplay --data-dir '" + dir / "d" + "' --frame-stats '" + csv +
                          "' >'" + dir / "out.txt" + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  for (char c : testutil::ReadBytes(csv) + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty()) {
      rows.emplace_back(1);
      for (char d : line) {
        if (d == ',')
          rows.back().emplace_back();
        else
          rows.back().back() += d;
      }
    }
    line.clear();
  }
  ASSERT_EQ(rows.size(), 41u);  // the header and every frame, the last ones too
  const std::vector<std::string>& header = rows[0];
  size_t opaque = 0;
  for (size_t c = 0; c < header.size(); ++c)
    if (header[c] == "gpu_opaque_us") opaque = c;
  ASSERT_GT(opaque, 0u);
  int timed = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), header.size());
    if (!rows[r][opaque].empty()) {
      ++timed;
      EXPECT_GT(std::stod(rows[r][opaque]), 0.0) << "frame " << rows[r][0];
    }
  }
  // All but the last few (whose queries were still out when the run ended) and any that came
  // back late.
  EXPECT_GE(timed, 20);
  const std::string out = testutil::ReadBytes(dir / "out.txt");
  EXPECT_NE(out.find("gpu median ms per phase: clear"), std::string::npos) << out;
  EXPECT_NE(out.find("opaque"), std::string::npos) << out;
}

TEST(Pause, APausedWindowShowsTheSameLastFrame) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  testutil::TempDir dir;
  const std::string common = "--autoplay --seed 1 --frames 700 --window 360x640 ";
  ASSERT_EQ(
      RunWindowed(common + "--data-dir '" + dir / "a" + "' --screenshot '" + dir / "a.png" + "'"),
      0);
  ASSERT_EQ(RunWindowed(common + "--pause-at 400 --pause-seconds 5 --data-dir '" + dir / "b" +
                        "' --screenshot '" + dir / "b.png" + "'"),
            0);
  const std::string png = testutil::ReadBytes(dir / "a.png");
  ASSERT_GT(png.size(), 1000u);
  EXPECT_TRUE(testutil::ReadBytes(dir / "b.png") == png);
}

TEST(Replay, ARecordedLevelReplaysToTheSameProgress) {
  testutil::TempDir dir;
  const std::string input = dir / "level.input";
  ASSERT_EQ(RunGame("--headless --autoplay --seed 7 --frames 2400 --data-dir '" + dir / "a" +
                    "' --record '" + input + "'"),
            0);
  const std::string progress = testutil::ReadBytes(dir / "a/player.dat");
  EXPECT_EQ(progress, game::PlayerDataFile::Encode(game::PlayerData(1, 100))) << "level won";
  const std::string recording = testutil::ReadBytes(input);
  EXPECT_EQ(recording.rfind("shaverun-input 1\nseed 7\nscreen 540 960\n", 0), 0u);
  EXPECT_NE(recording.find("end 2400\n"), std::string::npos);
  EXPECT_LT(recording.size(), 4096u) << "only the changes are written";
  // No autoplay now: the recorded input alone plays the level, and the run ends with it.
  ASSERT_EQ(RunGame("--headless --replay '" + input + "' --data-dir '" + dir / "b" + "'"), 0);
  EXPECT_EQ(testutil::ReadBytes(dir / "b/player.dat"), progress);
  EXPECT_EQ(testutil::ReadBytes(dir / "b/analytics.jsonl"),
            testutil::ReadBytes(dir / "a/analytics.jsonl"));
  EXPECT_NE(recording.find("\nprogress 0 0\n"), std::string::npos) << "the starting progress";
  // On other progress the replay plays from the recorded one, says so and leaves the file alone.
  const std::string other = game::PlayerDataFile::Encode(game::PlayerData(4, 40));
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0755), 0);
  testutil::WriteBytes(dir / "d/player.dat", other);
  ASSERT_EQ(
      RunGame("--headless --replay '" + input + "' --data-dir '" + dir / "d" + "'", dir / "d.log"),
      0);
  EXPECT_EQ(testutil::ReadBytes(dir / "d/player.dat"), other);
  EXPECT_NE(testutil::ReadBytes(dir / "d.log").find("recorded on day 0 with 0 coins"),
            std::string::npos);
  EXPECT_EQ(testutil::ReadBytes(dir / "d/analytics.jsonl"),
            testutil::ReadBytes(dir / "a/analytics.jsonl"))
      << "the replay played as recorded";
  // A broken recording is refused before anything runs.
  testutil::WriteBytes(dir / "bad.input", "shaverun-input 1\nseed 1\n");
  EXPECT_EQ(
      RunGame("--headless --replay '" + dir / "bad.input" + "' --data-dir '" + dir / "c" + "'"), 2);
  EXPECT_NE(RunGame("--headless --replay '" + input + "' --autoplay"), 0) << "one input at a time";
}

TEST(Replay, AWindowedLevelReplaysToTheSameProgressAndPicture) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  testutil::TempDir dir;
  const std::string input = dir / "level.input";
  ASSERT_EQ(
      RunWindowed("--autoplay --seed 1 --frames 2400 --window 360x780 --data-dir '" + dir / "a" +
                  "' --record '" + input + "' --screenshot '" + dir / "a.png" + "'"),
      0);
  ASSERT_EQ(RunWindowed("--replay '" + input + "' --frames 2400 --data-dir '" + dir / "b" +
                        "' --screenshot '" + dir / "b.png" + "'"),
            0);
  const std::string progress = testutil::ReadBytes(dir / "a/player.dat");
  EXPECT_EQ(progress, game::PlayerDataFile::Encode(game::PlayerData(1, 100))) << "level won";
  EXPECT_EQ(testutil::ReadBytes(dir / "b/player.dat"), progress);
  const std::string png = testutil::ReadBytes(dir / "a.png");
  ASSERT_GT(png.size(), 1000u);
  EXPECT_TRUE(testutil::ReadBytes(dir / "b.png") == png) << "the replay takes the recorded size";
}

}  // namespace
