#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/io/storage.h"
#include "tests/io/temp_dir.h"

namespace eng {
namespace {

using testutil::Listing;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override { Storage::SetDataDir(dir.path()); }
  void TearDown() override { Storage::SetDataDir(""); }
  TempDir dir;
  LogCapture log;
};

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(StorageTest, DataDirFollowsXdgThenHomeAndIsCreatedOnDemand) {
  Storage::SetDataDir("");
  ASSERT_TRUE(Storage::SetAppName("ShaveRun"));
  {
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/xdg").c_str());
    EXPECT_EQ(Storage::DataDir(), dir.path() + "/xdg/ShaveRun");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/xdg/ShaveRun"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/not/allowed");
    ScopedEnv home("HOME", (dir.path() + "/home").c_str());
    EXPECT_EQ(Storage::DataDir(), dir.path() + "/home/.local/share/ShaveRun");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/home/.local/share/ShaveRun"));
  }
  Storage::SetDataDir(dir.path() + "/override/");
  EXPECT_EQ(Storage::DataDir(), dir.path() + "/override");
  EXPECT_EQ(Storage::DataPath("player.dat"), dir.path() + "/override/player.dat");
}

// Another application gets a folder of its own; a name that would lead out of the data home is
// refused and the previous one kept.
TEST_F(StorageTest, AppNameNamesTheDefaultFolderAndBadNamesAreRefused) {
  Storage::SetDataDir("");
  ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/xdg").c_str());
  ASSERT_TRUE(Storage::SetAppName("OtherGame"));
  EXPECT_EQ(Storage::DataDir(), dir.path() + "/xdg/OtherGame");
  for (const char* bad : {"", ".", "..", "a/b", "../up", "a\\b", "tab\there"}) {
    SCOPED_TRACE(bad);
    log.Clear();
    EXPECT_FALSE(Storage::SetAppName(bad));
    EXPECT_TRUE(log.Contains("refused the application name", LogLevel::Error));
    EXPECT_EQ(Storage::AppName(), "OtherGame");
  }
  EXPECT_EQ(Storage::DataDir(), dir.path() + "/xdg/OtherGame");
  ASSERT_TRUE(Storage::SetAppName("ShaveRun"));
}

TEST_F(StorageTest, UncreatableDataDirIsLoggedOnceAndStillReturned) {
  WriteBytes(dir / "file", "x");
  Storage::SetDataDir(dir / "file/sub");
  EXPECT_EQ(Storage::DataDir(), dir / "file/sub");
  Storage::DataDir();
  EXPECT_EQ(log.Count("cannot create the data directory"), 1);
}

TEST_F(StorageTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile) {
  const std::string path = dir / "f.bin";
  ASSERT_TRUE(Storage::WriteFileAtomic(path, std::string("one\0two", 7)));
  EXPECT_EQ(ReadBytes(path), std::string("one\0two", 7));
  const ino_t first = testutil::Inode(path);
  ASSERT_TRUE(Storage::WriteFileAtomic(path, "2"));
  EXPECT_EQ(ReadBytes(path), "2");
  EXPECT_NE(testutil::Inode(path), first);  // a new file renamed over the old one
  ASSERT_TRUE(Storage::WriteFileAtomic(path, ""));
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"f.bin"}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(StorageTest, AtomicWriteCreatesMissingParents) {
  ASSERT_TRUE(Storage::WriteFileAtomic(dir / "a/b/c.txt", "x"));
  EXPECT_EQ(ReadBytes(dir / "a/b/c.txt"), "x");
}

// A write that fails half way (here: the file size limit) must leave the old file whole.
TEST_F(StorageTest, FailingWriteLeavesTheOldFileWhole) {
  const std::string path = dir / "save.dat";
  ASSERT_TRUE(Storage::WriteFileAtomic(path, "old contents"));
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = Storage::WriteFileAtomic(path, std::string(64, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadBytes(path), "old contents");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"save.dat"}));
  EXPECT_TRUE(log.Contains("cannot write " + path, LogLevel::Error));
}

TEST_F(StorageTest, WritesThatCannotHappenReportFalseAndAnError) {
  WriteBytes(dir / "file", "x");
  std::filesystem::create_directory(dir / "taken");
  WriteBytes(dir / "taken/inside", "keep");
  const struct { std::string path; } cases[] = {{dir / "file/child"}, {dir / "taken"}, {""}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    EXPECT_FALSE(Storage::WriteFileAtomic(c.path, "new"));
    EXPECT_TRUE(log.Contains("cannot write", LogLevel::Error));
  }
  EXPECT_EQ(ReadBytes(dir / "file"), "x");
  EXPECT_EQ(ReadBytes(dir / "taken/inside"), "keep");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"file", "taken"}));
}

// The write hook (the browser build stores the data directory from it) hears of every write
// that reached its file, after the file is in place, and of no failed one.
std::vector<std::string> g_hooked;
std::vector<std::string> g_hookedContents;
void RecordWrite(const std::string& path) {
  g_hooked.push_back(path);
  g_hookedContents.push_back(ReadBytes(path));
}

TEST_F(StorageTest, WriteHookHearsOfEachWrittenFileOnly) {
  g_hooked.clear();
  g_hookedContents.clear();
  Storage::SetWriteHook(RecordWrite);
  WriteBytes(dir / "file", "x");
  const std::string save = dir / "save.dat";
  EXPECT_TRUE(Storage::WriteFileAtomic(save, "one"));
  EXPECT_FALSE(Storage::WriteFileAtomic(dir / "file/child", "never"));
  EXPECT_TRUE(Storage::WriteFileAtomic(save, "two"));
  Storage::SetWriteHook(nullptr);
  EXPECT_TRUE(Storage::WriteFileAtomic(save, "three"));
  EXPECT_EQ(g_hooked, (std::vector<std::string>{save, save}));
  EXPECT_EQ(g_hookedContents, (std::vector<std::string>{"one", "two"}));
}

TEST_F(StorageTest, ReadFileWholeOrLimitedOrMissing) {
  WriteBytes(dir / "f", std::string(10000, 'a') + "end");
  EXPECT_EQ(Storage::ReadFile(dir / "f")->size(), 10003u);
  EXPECT_EQ(*Storage::ReadFile(dir / "f", 5), "aaaaa");
  EXPECT_FALSE(Storage::ReadFile(dir / "missing"));
  EXPECT_TRUE(log.lines().empty());  // a missing file is not an error
  EXPECT_FALSE(Storage::FileExists(dir / "missing"));
  EXPECT_TRUE(Storage::FileExists(dir / "f"));
  std::filesystem::create_directory(dir / "d");
  EXPECT_FALSE(Storage::ReadFile(dir / "d"));
  EXPECT_TRUE(log.Contains("not a regular file", LogLevel::Error));
}

TEST_F(StorageTest, MoveAsideTakesTheFirstFreeNameAndNeverReplaces) {
  WriteBytes(dir / "p", "first");
  EXPECT_EQ(Storage::MoveAside(dir / "p"), dir / "p.bad-1");
  WriteBytes(dir / "p", "second");
  WriteBytes(dir / "p.bad-2", "someone else's");
  EXPECT_EQ(Storage::MoveAside(dir / "p"), dir / "p.bad-3");
  EXPECT_EQ(ReadBytes(dir / "p.bad-1"), "first");
  EXPECT_EQ(ReadBytes(dir / "p.bad-2"), "someone else's");
  EXPECT_EQ(ReadBytes(dir / "p.bad-3"), "second");
  EXPECT_FALSE(Storage::FileExists(dir / "p"));
  EXPECT_EQ(Storage::MoveAside(dir / "p"), "");
  EXPECT_TRUE(log.Contains("cannot move", LogLevel::Error));
  EXPECT_FALSE(Storage::RenameNoReplace(dir / "p.bad-1", dir / "p.bad-2"));
  EXPECT_EQ(ReadBytes(dir / "p.bad-2"), "someone else's");
}

// The pid of a process that has just ended (and been reaped).
pid_t DeadPid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(StorageTest, ReadFileTellsMissingFromNotAFileFromUnreadable) {
  struct Case {
    std::string path;
    Storage::ReadStatus status;
  };
  WriteBytes(dir / "f", "bytes");
  std::filesystem::create_directory(dir / "d");
  // Reading the process's own memory at address 0 fails with an I/O error, though the file is
  // a regular one that opens fine: a read error, as from a failing disk.
  std::filesystem::create_symlink("/proc/self/mem", dir / "eio");
  const Case cases[] = {{dir / "f", Storage::ReadStatus::Ok},
                        {dir / "missing", Storage::ReadStatus::Missing},
                        {dir / "f/below-a-file", Storage::ReadStatus::Missing},
                        {dir / "d", Storage::ReadStatus::NotRegularFile},
                        {dir / "eio", Storage::ReadStatus::Failed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Storage::ReadStatus status = Storage::ReadStatus::Ok;
    std::optional<std::string> bytes = Storage::ReadFile(c.path, 100, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(bytes.has_value(), c.status == Storage::ReadStatus::Ok);
  }
}

// A save killed between creating its temporary file and renaming it leaves the temporary behind;
// only those of processes that are gone are removed, and nothing else.
TEST_F(StorageTest, StaleTemporariesOfEndedProcessesAreRemovedAndNothingElse) {
  const std::string dead = std::to_string(DeadPid());
  const std::string self = std::to_string(::getpid());
  const std::string path = dir / "player.dat";
  WriteBytes(path, "the save");
  const std::vector<std::string> stale = {"player.dat.tmp-" + dead + "-0",
                                          "player.dat.tmp-" + dead + "-17"};
  const std::vector<std::string> kept = {
      "player.dat.tmp-" + self + "-3",    // this process's own write in progress
      "player.dat.tmp-1-2",               // init never ends
      "player.dat.tmp-" + dead,           // not the name a write makes
      "player.dat.tmp-" + dead + "-x",    //
      "player.dat.tmp-" + dead + "-1-2",  //
      "player.dat.bad-1",                 // a kept bad file
      "settings.txt.tmp-" + dead + "-0",  // another file's
      "player.dat.tmp-" + dead + "-5",    // a directory, made by someone else
  };
  for (const std::string& n : stale) WriteBytes(dir / n, "half");
  for (size_t i = 0; i + 1 < kept.size(); ++i) WriteBytes(dir / kept[i], "keep");
  std::filesystem::create_directory(dir / kept.back());
  EXPECT_EQ(Storage::RemoveStaleTemporaries(path), 2);
  std::vector<std::string> left = kept;
  left.push_back("player.dat");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Listing(dir.path()), left);
  EXPECT_EQ(ReadBytes(path), "the save");
}

// The process check as an unprivileged game sees it: kill(pid, 0) on a live process of another
// user fails with EPERM, which is no proof that it ended. (The suite may run as root, for whom
// the check always succeeds, so the sweep runs in a child that became "nobody".)
TEST_F(StorageTest, ATemporaryOfAnotherUsersLiveProcessIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to become another user";
  const std::string path = dir / "player.dat";
  const std::string live = "player.dat.tmp-" + std::to_string(::getpid()) + "-0";  // root's
  const std::string dead = "player.dat.tmp-" + std::to_string(DeadPid()) + "-0";
  WriteBytes(dir / live, "half");
  WriteBytes(dir / dead, "half");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    if (::kill(::getppid(), 0) == 0 || errno != EPERM) ::_exit(101);  // truly unprivileged
    ::_exit(Storage::RemoveStaleTemporaries(path));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100) << "could not become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 1) << "only the ended process's temporary goes";
  EXPECT_TRUE(std::filesystem::exists(dir / live));
  EXPECT_FALSE(std::filesystem::exists(dir / dead));
}

// A directory removed and made anew under the same name is another directory: the lock on the
// old one says nothing about it, and another game may hold the new one.
TEST_F(StorageTest, ADirectoryMadeAnewUnderTheSameNameIsLockedAfresh) {
  const std::string d = dir / "data";
  std::filesystem::create_directory(d);
  ASSERT_EQ(Storage::LockDirectory(d), Storage::LockResult::Taken);
  std::filesystem::remove(d);
  std::filesystem::create_directory(d);
  const int other = ::open(d.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // another game took the new one
  EXPECT_EQ(Storage::LockDirectory(d), Storage::LockResult::Held);
  ::close(other);
  EXPECT_EQ(Storage::LockDirectory(d), Storage::LockResult::Taken);
  const int probe = ::open(d.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);  // and it is held for real
  ::close(probe);
}

TEST_F(StorageTest, DirectoryLockIsHeldByOneOpenerAtATime) {
  EXPECT_EQ(Storage::LockDirectory(dir / "missing"), Storage::LockResult::Failed);
  // Another process (a lock through another open file) holds the first directory.
  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(dir / "b");
  const int other = ::open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Storage::LockDirectory(dir / "a"), Storage::LockResult::Held);
  EXPECT_EQ(Storage::LockDirectory(dir / "b"), Storage::LockResult::Taken);
  EXPECT_EQ(Storage::LockDirectory(dir / "b"), Storage::LockResult::Taken);  // again: still ours
  const int probe = ::open((dir / "b").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);  // others see it held
  ::close(probe);
  ::close(other);
  EXPECT_EQ(Storage::LockDirectory(dir / "a"), Storage::LockResult::Taken);  // freed: ours now
  const int probeB = ::open((dir / "b").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(::flock(probeB, LOCK_EX | LOCK_NB), 0);  // and the previous one let go
  ::close(probeB);
}

// flock as a file system without working locks gives it: interrupted a few times, or refused.
int g_interruptions = 0;
int InterruptedFlock(int fd, int op) {
  if (g_interruptions > 0) {
    --g_interruptions;
    errno = EINTR;
    return -1;
  }
  return ::flock(fd, op);
}
int NoLocksFlock(int, int) {
  errno = ENOLCK;
  return -1;
}

class DirectoryLockFallback : public StorageTest {
 protected:
  void TearDown() override {
    Storage::SetFlockForTest(nullptr);
    // Hand any lock file back: the next directory locked by flock lets it go.
    std::filesystem::create_directory(dir / "after");
    Storage::LockDirectory(dir / "after");
    StorageTest::TearDown();
  }
  std::string LockFile(const std::string& d) const { return d + "/" + Storage::kLockFileName; }
};

TEST_F(DirectoryLockFallback, AnInterruptedFlockIsTriedAgain) {
  std::filesystem::create_directory(dir / "a");
  g_interruptions = 3;
  Storage::SetFlockForTest(&InterruptedFlock);
  EXPECT_EQ(Storage::LockDirectory(dir / "a"), Storage::LockResult::Taken);
  const int probe = ::open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the retried flock was not taken";
  ::close(probe);
  EXPECT_FALSE(std::filesystem::exists(LockFile(dir / "a")));
}

// Where flock is refused (ENOLCK on NFS), a lock file holding the owner's process id stands in:
// a live owner's is respected, a gone one's is taken over.
TEST_F(DirectoryLockFallback, WithoutFlockALockFileWithTheOwnersProcessIdStandsIn) {
  Storage::SetFlockForTest(&NoLocksFlock);
  std::filesystem::create_directory(dir / "a");
  EXPECT_EQ(Storage::LockDirectory(dir / "a"), Storage::LockResult::Taken);
  EXPECT_EQ(ReadBytes(LockFile(dir / "a")), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(Storage::LockDirectory(dir / "a"), Storage::LockResult::Taken);  // still ours

  // Another live process's lock file (its parent here, alive while this test runs).
  std::filesystem::create_directory(dir / "b");
  WriteBytes(LockFile(dir / "b"), std::to_string(::getppid()) + "\n");
  EXPECT_EQ(Storage::LockDirectory(dir / "b"), Storage::LockResult::Held);
  EXPECT_EQ(ReadBytes(LockFile(dir / "b")), std::to_string(::getppid()) + "\n");

  // A process that is gone, and a file cut short before its id was written: both stale.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  for (const std::string& stale : {std::to_string(child) + "\n", std::string()}) {
    std::filesystem::create_directory(dir / "c");
    WriteBytes(LockFile(dir / "c"), stale);
    EXPECT_EQ(Storage::LockDirectory(dir / "c"), Storage::LockResult::Taken) << stale;
    EXPECT_EQ(ReadBytes(LockFile(dir / "c")), std::to_string(::getpid()) + "\n");
    std::filesystem::remove_all(dir / "c");
  }
  // Moving on to another directory gives the previous lock file back.
  EXPECT_FALSE(std::filesystem::exists(LockFile(dir / "a")));
}

TEST_F(DirectoryLockFallback, NeitherFlockNorALockFileIsAFailureNamingBoth) {
  Storage::SetFlockForTest(&NoLocksFlock);
  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(LockFile(dir / "a"));  // in the lock file's way
  std::string error;
  EXPECT_EQ(Storage::LockDirectory(dir / "a", error), Storage::LockResult::Failed);
  EXPECT_NE(error.find("flock"), std::string::npos) << error;
  EXPECT_NE(error.find(Storage::kLockFileName), std::string::npos) << error;
}

}  // namespace
}  // namespace eng
