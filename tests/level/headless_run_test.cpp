// Runs the built game executable as a player would, headless, and checks what it leaves on disk.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/level/player_data_file.h"
#include "tests/io/temp_dir.h"

namespace {

// The arguments reach the shell unquoted, so callers quote their own paths and may add
// redirections. Standard error is thrown away; a test that needs it has to build its own command.
int RunGame(const std::string& args) {
  const std::string cmd = std::string("'") + SHAVERUN_EXE + "' " + args + " 2>/dev/null";
  int status = std::system(cmd.c_str());
  // system() returns a wait status, not an exit code. A run that did not exit normally, such as
  // one ended by a signal, gives -1, which matches no expected code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessRun, FiveFramesCreateTheProgressFileAndTheNextRunLoadsIt) {
  testutil::TempDir dir;
  const std::string data = dir / "data dir";  // a space, as home directories may have
  ASSERT_EQ(RunGame("--headless --frames 5 --data-dir '" + data + "'"), 0);
  const std::string bytes = testutil::ReadBytes(data + "/player.dat");
  EXPECT_EQ(bytes, game::PlayerDataFile::Encode(game::PlayerData(0, 0)));

  // These values differ from a fresh record, so a second run that started over instead of loading
  // the file would be noticed.
  testutil::WriteBytes(data + "/player.dat", game::PlayerDataFile::Encode(game::PlayerData(5, 40)));
  ASSERT_EQ(RunGame("--headless --frames 5 --data-dir '" + data + "'"), 0);
  EXPECT_EQ(testutil::ReadBytes(data + "/player.dat"),
            game::PlayerDataFile::Encode(game::PlayerData(5, 40)));
}

// Keeps empty pieces, so the result has one more element than there are separators: "a,,b" gives
// "a", "", "b", and a trailing separator gives a final empty string. The checks for empty columns
// and for the last newline depend on this.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

TEST(HeadlessRun, FrameStatsWriteOneLinePerFrameAndASummary) {
  testutil::TempDir dir;
  const std::string data = dir / "data";
  const std::string csv = dir / "frames.csv";
  const std::string out = dir / "out.txt";
  // The summary goes to standard output, so it is redirected to a file through the argument string
  // and read back below.
  ASSERT_EQ(RunGame("--headless --autoplay --seed 1 --frames 90 --data-dir '" + data +
                    "' --frame-stats '" + csv + "' > '" + out + "'"),
            0);
  const std::vector<std::string> lines = Split(testutil::ReadBytes(csv), '\n');
  ASSERT_EQ(lines.size(), 92u);  // header, 90 frames, the empty rest after the last newline
  EXPECT_EQ(lines.back(), "");
  const std::vector<std::string> header = Split(lines[0], ',');
  EXPECT_EQ(
      lines[0],
      "frame,scene,input_us,fixed_us,start_us,update_us,routines_us,tweens_us,late_us,"
      "destroy_us,load_us,draw_us,total_us,fixed_steps,allocations,gpu_clear_us,gpu_background_us,"
      "gpu_opaque_us,gpu_passes_us,gpu_blended_us,gpu_overlay_us");
  for (int f = 1; f <= 90; ++f) {
    const std::vector<std::string> cells = Split(lines[static_cast<size_t>(f)], ',');
    ASSERT_EQ(cells.size(), header.size()) << lines[static_cast<size_t>(f)];
    EXPECT_EQ(cells[0], std::to_string(f));
    EXPECT_EQ(cells[1], "level");
    // Column 12 is total_us; the fixed indexes used here rely on the header checked above.
    EXPECT_GE(std::stod(cells[12]), 0.0);
  }
  // The first frame starts every component of the level: it allocates, and the count shows it.
  EXPECT_GT(std::stoul(Split(lines[1], ',')[14]), 0u);
  // Nothing is drawn headless: the GPU columns stay empty.
  for (size_t c = 15; c < header.size(); ++c) EXPECT_EQ(Split(lines[2], ',')[c], "") << header[c];
  const std::string summary = testutil::ReadBytes(out);
  EXPECT_NE(summary.find("frame stats: 90 frames"), std::string::npos) << summary;
  EXPECT_NE(summary.find("median"), std::string::npos) << summary;
  EXPECT_NE(summary.find("p99"), std::string::npos) << summary;
  EXPECT_NE(summary.find("worst"), std::string::npos) << summary;
}

// The directory "missing" is never created, so the file cannot be opened. The exact code 2 also
// tells this refusal apart from a crash, which RunGame reports as -1.
TEST(HeadlessRun, AFrameStatsFileThatCannotBeWrittenStopsTheRun) {
  testutil::TempDir dir;
  EXPECT_EQ(RunGame("--headless --frames 5 --data-dir '" + (dir / "data") + "' --frame-stats '" +
                    (dir / "missing/frames.csv") + "'"),
            2);
}

TEST(HeadlessRun, HelpAndBadFlagsExitCleanly) {
  // The help text is discarded to keep it out of the test's own output.
  EXPECT_EQ(RunGame("--help >/dev/null"), 0);
  EXPECT_NE(RunGame("--frames nope"), 0);
}

// Out-of-range and non-numeric values are refused the same way for every number flag, with the
// real range or "not a number", and the game does not start.
TEST(HeadlessRun, NumberFlagsRefuseWhatIsNotInTheirRange) {
  struct Case {
    const char* args;
    const char* message;  // expected on standard error; empty: accepted
  };
  // The limits are tested from both sides: 18446744073709551615 is 2^64 - 1 and is accepted, while
  // one more is refused. Likewise 2147483648 is one above the largest 32-bit signed value. The
  // 23-digit seed must be reported as out of range, not as something other than a number.
  const Case cases[] = {
      {"--seed -1", "--seed: '-1' is out of range (0 to 18446744073709551615)"},
      {"--seed 18446744073709551616",
       "--seed: '18446744073709551616' is out of range (0 to 18446744073709551615)"},
      {"--seed 99999999999999999999999", "is out of range (0 to 18446744073709551615)"},
      {"--seed 12abc", "--seed: '12abc' is not a number"},
      {"--seed 18446744073709551615", ""},
      {"--frames -1", "--frames: '-1' is out of range (0 to 2147483647)"},
      {"--frames 2147483648", "--frames: '2147483648' is out of range (0 to 2147483647)"},
      {"--frames abc", "--frames: 'abc' is not a number"},
      {"--frames 1.5", "--frames: '1.5' is not a number"},
      {"--until-level -3", "--until-level: '-3' is out of range (0 to 2147483647)"},
  };
  testutil::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string err = dir / "stderr";
    // Built here instead of through RunGame because the message on standard error is what is being
    // checked. The row's flag comes after "--frames 1", so a bad --frames value is refused even
    // when a good one precedes it.
    const std::string cmd = std::string("'") + SHAVERUN_EXE + "' --headless --frames 1 " + c.args +
                            " --data-dir '" + (dir / "data") + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    const std::string text = testutil::ReadBytes(err);
    if (*c.message) {
      // The game must exit by itself with a failure code; being ended by a signal does not pass as
      // a refusal.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
      // A range printed from floating-point limits would run to hundreds of digits, and the length
      // cap catches that.
      EXPECT_LT(text.size(), 200u) << text;  // no 309-digit range
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    }
  }
}

}  // namespace
