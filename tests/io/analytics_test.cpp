#include <gtest/gtest.h>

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

TEST_F(AnalyticsTest, TextIsEscapedAndBadUtf8DoesNotThrow) {
  AnalyticsEvent e{"level-started", "a\"b\n\xff", false, 0.0};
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

}  // namespace
}  // namespace eng
