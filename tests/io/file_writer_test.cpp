#include "platform/io/file_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/io/storage.h"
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

namespace eng {
namespace {

// The write hook runs in the writer's thread once a file is in place; holding it there keeps the
// write unfinished for as long as a test likes (a disk that takes its time).
std::atomic<bool> g_holdWrites{false};
std::atomic<int> g_writesHeld{0};
void HoldingHook(const std::string&) {
  g_writesHeld.fetch_add(1);
  while (g_holdWrites.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct HeldWrites {
  HeldWrites() {
    g_holdWrites = true;
    g_writesHeld = 0;
    Storage::SetWriteHook(&HoldingHook);
  }
  ~HeldWrites() {
    Release();
    Storage::SetWriteHook(nullptr);
  }
  void Release() { g_holdWrites = false; }
  void WaitUntilOneIsHeld() const {
    while (g_writesHeld.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// Every write is numbered; DurableUpTo passes a number only once that write (or a newer one of
// the same path, which replaced it) is in place, and never runs ahead of an older unfinished one.
TEST_F(FileWriterTest, DurableUpToTrailsTheWritesUntilTheyAreOnDisk) {
  FileWriter writer;
  EXPECT_EQ(writer.DurableUpTo(), 0u);
  HeldWrites held;
  const uint64_t a = writer.Write(dir / "a", "a1");
  held.WaitUntilOneIsHeld();  // "a" is being written
  const uint64_t b1 = writer.Write(dir / "b", "b1");
  const uint64_t b2 = writer.Write(dir / "b", "b2");  // replaces b1, which is never written
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b1, 2u);
  EXPECT_EQ(b2, 3u);
  EXPECT_EQ(writer.lastWrite(), 3u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(writer.DurableUpTo(), 0u) << "a write still held counted as on disk";
  held.Release();
  writer.Flush();
  EXPECT_EQ(writer.DurableUpTo(), 3u);
  EXPECT_EQ(ReadBytes(dir / "b"), "b2");
  EXPECT_EQ(writer.failures(), 0u);
}

// A write that fails is finished too (nothing would ever make it durable): it ends a wait, and it
// is counted.
TEST_F(FileWriterTest, AFailedWriteEndsTheWaitAndIsCounted) {
  FileWriter writer;
  const uint64_t n = writer.Write("/dev/null/cannot/be", "x", "note");
  writer.Flush();
  EXPECT_EQ(writer.DurableUpTo(), n);
  EXPECT_EQ(writer.failures(), 1u);
  EXPECT_TRUE(log.Contains("note", LogLevel::Error));
}

}  // namespace
}  // namespace eng
