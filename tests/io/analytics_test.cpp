#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/core/log.h"
#include "platform/io/analytics.h"
#include "platform/io/storage.h"
#include "tests/io/temp_dir.h"

namespace eng {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Storage::SetDataDir(dir.path()); }
  void TearDown() override { Storage::SetDataDir(""); }
  TempDir dir;
  LogCapture log;
};

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLines) {
  WriteBytes(dir / "analytics.jsonl", "{\"event\":\"level-started\",\"level\":\"0\"}\n");
  Analytics::LevelStarted("3");
  Analytics::LevelFinished(true, 1.0, "3");
  EXPECT_EQ(ReadBytes(dir / "analytics.jsonl"),
            "{\"event\":\"level-started\",\"level\":\"0\"}\n"
            "{\"event\":\"level-started\",\"level\":\"3\"}\n"
            "{\"event\":\"level-finished\",\"completed\":true,\"score\":1.0,\"level\":\"3\"}\n");
}

TEST_F(AnalyticsTest, ShopAndUnlockEventsAreLinesOfTheirOwn) {
  Analytics::ShopBought("mint", 300, "3");
  Analytics::Unlock("sunset", 0, "5");
  Analytics::Unlock("", 150, "21");
  EXPECT_EQ(ReadBytes(dir / "analytics.jsonl"),
            "{\"event\":\"shop-bought\",\"item\":\"mint\",\"price\":300,\"level\":\"3\"}\n"
            "{\"event\":\"unlock\",\"reward\":\"skin\",\"item\":\"sunset\",\"level\":\"5\"}\n"
            "{\"event\":\"unlock\",\"reward\":\"coins\",\"amount\":150,\"level\":\"21\"}\n");
}

TEST_F(AnalyticsTest, TextIsEscapedAndBadUtf8DoesNotThrow) {
  AnalyticsEvent e;
  e.name = "level-started";
  e.level = "a\"b\n\xff";
  EXPECT_EQ(Analytics::ToJson(e),
            "{\"event\":\"level-started\",\"level\":\"a\\\"b\\n\xEF\xBF\xBD\"}");
}

TEST_F(AnalyticsTest, CaptureRecordsEventsAndQuietCaptureWritesNothing) {
  {
    AnalyticsCapture capture;
    Analytics::LevelStarted("7");
    Analytics::LevelFinished(true, 1.0, "7");
    ASSERT_EQ(capture.events().size(), 2u);
    EXPECT_EQ(capture.events()[0].name, "level-started");
    EXPECT_EQ(capture.events()[0].level, "7");
    EXPECT_EQ(capture.events()[1].name, "level-finished");
    EXPECT_TRUE(capture.events()[1].completed);
    EXPECT_EQ(capture.events()[1].score, 1.0);
    EXPECT_EQ(capture.events()[1].level, "7");
  }
  EXPECT_FALSE(Storage::FileExists(dir / "analytics.jsonl"));
  AnalyticsCapture loud(false);
  Analytics::LevelStarted("8");
  EXPECT_EQ(loud.events().size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "analytics.jsonl"), "{\"event\":\"level-started\",\"level\":\"8\"}\n");
}

TEST_F(AnalyticsTest, UnwritableSinkLogsAnErrorAndGoesOn) {
  WriteBytes(dir / "file", "x");
  Storage::SetDataDir(dir / "file/sub");
  Analytics::LevelStarted("1");
  EXPECT_TRUE(log.Contains("analytics: cannot open", LogLevel::Error));
}

// A FIFO in place of the file (or any other non-regular file) must not block the game: it is
// refused once, with an error, and analytics stay off for that path.
TEST_F(AnalyticsTest, AFifoInPlaceOfTheFileIsRefusedOnceWithoutBlocking) {
  ASSERT_EQ(::mkfifo((dir / "analytics.jsonl").c_str(), 0644), 0);
  Analytics::LevelStarted("1");  // would wait for a reader for ever
  Analytics::LevelFinished(true, 1.0, "1");
  EXPECT_EQ(log.Count("not a regular file"), 1);
  EXPECT_TRUE(log.Contains("analytics are off", LogLevel::Error));

  // With a reader waiting, the open succeeds; the file is still refused.
  Storage::SetDataDir(dir / "other");
  Storage::DataDir();
  ASSERT_EQ(::mkfifo((dir / "other/analytics.jsonl").c_str(), 0644), 0);
  const int reader = ::open((dir / "other/analytics.jsonl").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Analytics::LevelStarted("2");
  char buf[64];
  EXPECT_LE(::read(reader, buf, sizeof buf), 0);  // nothing was sent down the pipe
  ::close(reader);
  EXPECT_EQ(log.Count("not a regular file"), 2);
}

// A disk that fills part way through a line: the cut line is removed, so the next event starts on
// a line of its own and the file holds whole lines only.
TEST_F(AnalyticsTest, ALineCutShortByAFullDiskIsRemoved) {
  const std::string first = "{\"event\":\"level-started\",\"level\":\"0\"}\n";
  WriteBytes(dir / "analytics.jsonl", first);
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = first.size() + 10;  // room for 10 bytes of the next line
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Analytics::LevelFinished(true, 1.0, "0");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(log.Contains("analytics: cannot append", LogLevel::Error));
  EXPECT_EQ(ReadBytes(dir / "analytics.jsonl"), first);
  Analytics::LevelStarted("1");
  EXPECT_EQ(ReadBytes(dir / "analytics.jsonl"),
            first + "{\"event\":\"level-started\",\"level\":\"1\"}\n");
}

}  // namespace
}  // namespace eng
