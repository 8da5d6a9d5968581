/*
 * Checks the integer key-value store that Settings keeps in settings.txt under the current data
 * directory. Settings and Storage hold static state shared by all tests, so the fixture points
 * Storage at a fresh directory and calls Settings::Reload around each test. Reload drops what is
 * in memory, and the tests use it to stand for a restart: a value seen after it must have come
 * from the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/settings.h"
#include "platform/io/storage.h"
#include "tests/io/temp_dir.h"

namespace eng {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

class SettingsTest : public ::testing::Test {
 protected:
  // The directory is set first, so that what is loaded after Reload comes from there.
  void SetUp() override {
    Storage::SetDataDir(dir.path());
    Settings::Reload();
  }
  void TearDown() override {
    Storage::SetDataDir("");
    Settings::Reload();
  }
  std::string file() const { return dir / "settings.txt"; }
  TempDir dir;
  LogCapture log;
};

TEST_F(SettingsTest, ValuesSurviveARestartAndAreWrittenAtOnce) {
  EXPECT_FALSE(Settings::HasKey("ScreenShot"));
  EXPECT_EQ(Settings::GetInt("ScreenShot"), 0);
  EXPECT_EQ(Settings::GetInt("ScreenShot", 7), 7);
  Settings::SetInt("ScreenShot", 2);
  // The smallest int, written this way because the literal 2147483648 does not fit in an int.
  Settings::SetInt("Other", -2147483647 - 1);
  Settings::SetInt("Max", 2147483647);
  Settings::Reload();  // as a new process would
  EXPECT_TRUE(Settings::HasKey("ScreenShot"));
  EXPECT_EQ(Settings::GetInt("ScreenShot"), 2);
  EXPECT_EQ(Settings::GetInt("Other"), -2147483647 - 1);
  EXPECT_EQ(Settings::GetInt("Max"), 2147483647);
  Settings::DeleteKey("Other");
  // No Save in between: the deletion must already be in the file.
  Settings::Reload();
  EXPECT_FALSE(Settings::HasKey("Other"));
  EXPECT_TRUE(Settings::Save());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsTest, EachDataDirHasItsOwnStore) {
  Settings::SetInt("k", 1);
  TempDir other;
  Storage::SetDataDir(other.path());
  // No Reload was called: changing the data directory is enough to switch stores.
  EXPECT_FALSE(Settings::HasKey("k"));
  Settings::SetInt("k", 5);
  Storage::SetDataDir(dir.path());
  EXPECT_EQ(Settings::GetInt("k"), 1);
}

TEST_F(SettingsTest, DamagedFileIsKeptAsideAndItsGoodLinesKept) {
  // Two lines are bad: one has no "=", and 99999999999 does not fit in an int. The last line lacks
  // its newline but still counts.
  const std::string damaged = "ScreenShot=4\nbroken line\nOver=99999999999\nGood=-3\nHalf=1";
  WriteBytes(file(), damaged);
  // SetUp reloaded before this file was written, so the file is loaded on this first access, and
  // the warnings and the kept copy come from it.
  EXPECT_EQ(Settings::GetInt("ScreenShot"), 4);
  EXPECT_EQ(Settings::GetInt("Good"), -3);
  EXPECT_EQ(Settings::GetInt("Half"), 1);
  EXPECT_FALSE(Settings::HasKey("Over"));
  EXPECT_TRUE(log.Contains(file(), LogLevel::Warning));
  EXPECT_TRUE(log.Contains(file() + ".bad-1", LogLevel::Warning));
  EXPECT_EQ(ReadBytes(file() + ".bad-1"), damaged);
  Settings::Reload();  // the rewritten file is clean: no second warning
  log.Clear();
  EXPECT_EQ(Settings::GetInt("ScreenShot"), 4);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsTest, CleanFilesWithCommentsAndBlankLinesAreNotDamaged) {
  WriteBytes(file(), "# note\n\nA=1\nA=2\n");
  // With a repeated key the later line wins, and that alone is not damage.
  EXPECT_EQ(Settings::GetInt("A"), 2);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(Storage::FileExists(file() + ".bad-1"));
}

TEST_F(SettingsTest, KeysThatCannotBeStoredAreRefused) {
  // Each of these would break the line format or be misread on loading: an empty key, "=", white
  // space, a leading "#", or too great a length.
  for (const std::string& key : std::vector<std::string>{"", "a=b", "two words", "line\nbreak",
                                                         "#comment", std::string(257, 'k')}) {
    SCOPED_TRACE(key);
    log.Clear();
    Settings::SetInt(key, 1);
    EXPECT_TRUE(log.Contains("refused key", LogLevel::Error));
    EXPECT_FALSE(Settings::HasKey(key));
    EXPECT_EQ(Settings::GetInt(key, 9), 9);
  }
  // A refused key must not even cause the file to be created.
  EXPECT_FALSE(Storage::FileExists(file()));
}

TEST_F(SettingsTest, AFailedWriteIsRetriedBySave) {
  WriteBytes(dir / "file", "x");
  // This directory cannot be created, since "file" is a regular file.
  Storage::SetDataDir(dir / "file/sub");
  Settings::SetInt("k", 3);
  EXPECT_TRUE(log.Contains("cannot write", LogLevel::Error));
  EXPECT_EQ(Settings::GetInt("k"), 3);  // kept in memory
  // The value is still unwritten, so Save tries again and reports that it fails.
  EXPECT_FALSE(Settings::Save());
}

// A settings file that cannot be read (an I/O error, as from a failing disk) may be fine: it is
// neither moved aside nor written over; the values set meanwhile live in memory.
TEST_F(SettingsTest, AFileThatCannotBeReadIsLeftAsItIs) {
  // Opening this link works, but reading from address 0 of the process's own memory gives an I/O
  // error.
  std::filesystem::create_symlink("/proc/self/mem", dir / "settings.txt");
  EXPECT_EQ(Settings::GetInt("ScreenShot", 7), 7);
  Settings::SetInt("ScreenShot", 3);
  EXPECT_EQ(Settings::GetInt("ScreenShot"), 3);
  EXPECT_TRUE(log.Contains("could not be read", LogLevel::Warning));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "settings.txt"));
  // No ".bad-1" copy and no temporary file may appear beside the link.
  EXPECT_EQ(testutil::Listing(dir.path()), (std::vector<std::string>{"settings.txt"}));
}

}  // namespace
}  // namespace eng
