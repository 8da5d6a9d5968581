/*
 * Exercises FileWriter against a fresh TempDir: writes are handed over without a result, and the
 * tests read a file back only after Flush or the destructor has returned, because before that it
 * may be missing or hold older bytes. A write that fails shows up in the captured log alone.
 */
#include "platform/io/file_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "tests/io/temp_dir.h"

namespace eng {
namespace {

using testutil::Listing;
using testutil::ReadBytes;
using testutil::TempDir;

class FileWriterTest : public ::testing::Test {
 protected:
  TempDir dir;
  LogCapture log;
};

// However the writes fall between the threads, each path ends with the newest bytes asked for,
// whole, and no temporary file is left.
TEST_F(FileWriterTest, ABurstOfWritesEndsWithTheNewestOnDisk) {
  FileWriter writer;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i <= 300; ++i) {
      writer.Write(dir / "a", "a" + std::to_string(round) + "-" + std::to_string(i));
      // Even rounds only, and 300 is even, so the last write to b holds 1000 + 300 = 1300 bytes.
      if (i % 2 == 0) writer.Write(dir / "b", std::string(1000 + i, 'b'));
    }
    writer.Flush();
    EXPECT_EQ(ReadBytes(dir / "a"), "a" + std::to_string(round) + "-300");
    EXPECT_EQ(ReadBytes(dir / "b"), std::string(1300, 'b'));
  }
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileWriterTest, DestroyingTheWriterWritesWhatIsPending) {
  {
    FileWriter writer;
    writer.Write(dir / "f", "first");
    // Same path again, now 1 MiB: the closing brace must not be passed until these bytes, not
    // "first", are on disk.
    writer.Write(dir / "f", std::string(1 << 20, 'x'));
  }
  EXPECT_EQ(ReadBytes(dir / "f"), std::string(1 << 20, 'x'));
}

TEST_F(FileWriterTest, AFailedWriteIsLoggedWithTheCallersNote) {
  testutil::WriteBytes(dir / "file", "x");
  FileWriter writer;
  // A path below a regular file cannot be created, and that failure must not stop the next write.
  writer.Write(dir / "file/child", "new", "the note");
  writer.Write(dir / "ok", "fine");
  writer.Flush();
  EXPECT_TRUE(log.Contains("cannot write " + (dir / "file/child"), LogLevel::Error));
  EXPECT_TRUE(log.Contains("the note", LogLevel::Error));
  EXPECT_EQ(ReadBytes(dir / "ok"), "fine");
  EXPECT_EQ(ReadBytes(dir / "file"), "x");
}

TEST_F(FileWriterTest, FlushWithNothingAskedReturns) {
  FileWriter writer;
  writer.Flush();
  writer.Write(dir / "f", "1");
  writer.Flush();
  writer.Flush();
  EXPECT_EQ(ReadBytes(dir / "f"), "1");
}

}  // namespace
}  // namespace eng
