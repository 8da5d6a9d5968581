#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/level/player_data_file.h"
#include "game/level/save_data.h"
#include "game/scenes/registry.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/io/file_writer.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

using eng::LogLevel;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// A scene holding only the store, so these tests do not depend on the rest of the level.
constexpr const char* kStoreScene = "store";

class SaveDataTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Storage::SetDataDir(dir.path()); }
  void TearDown() override {
    engine.reset();
    eng::Storage::SetDataDir("");
  }

  // A new process: a fresh engine that loads the store's scene (and its first save is done).
  void Launch() {
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    script = &engine->System<eng::InputSystem>().Scripted();
    engine->RegisterScene(
        kStoreScene, [](eng::Scene& s) { s.CreateObject("SaveData")->AddComponent<SaveData>(); });
    engine->LoadScene(kStoreScene);
    SaveData::Flush();
  }

  std::vector<SaveData*> Stores() const {
    return engine->activeScene()->FindObjectsOfType<SaveData>();
  }
  std::string file() const { return dir / "player.dat"; }
  // The progress file once every save asked for so far has been written.
  std::string Saved() const {
    SaveData::Flush();
    return ReadBytes(file());
  }
  std::optional<PlayerData> OnDisk() const { return PlayerDataFile::Decode(Saved()); }

  TempDir dir;
  eng::LogCapture log;
  std::unique_ptr<eng::Engine> engine;
  eng::ScriptedInput* script = nullptr;
};

TEST_F(SaveDataTest, FirstRunLogsThePathAndWritesANewRecord) {
  SaveData::data() = PlayerData(9, 9);  // left from an earlier run: must be replaced
  Launch();
  EXPECT_EQ(SaveData::savePath(), file());
  EXPECT_TRUE(log.Contains("Save file not found in " + file(), LogLevel::Info));
  EXPECT_EQ(SaveData::data(), PlayerData(0, 0));
  const std::string bytes = Saved();
  EXPECT_EQ(bytes.size(), 77 + PlayerDataFile::kLibraryName.size());
  EXPECT_EQ(bytes, PlayerDataFile::Encode(PlayerData(0, 0)));
  EXPECT_EQ(testutil::Listing(dir.path()), (std::vector<std::string>{"player.dat"}));
}

TEST_F(SaveDataTest, AStoredRecordLoadsAndIsRewrittenWithTheSameBytes) {
  const std::string saved = PlayerDataFile::Encode(PlayerData(5, 40));
  WriteBytes(file(), saved);
  const ino_t before = testutil::Inode(file());
  Launch();
  EXPECT_EQ(SaveData::data(), PlayerData(5, 40));
  EXPECT_EQ(Saved(), saved);
  EXPECT_NE(testutil::Inode(file()), before);  // written again at load
  EXPECT_FALSE(log.Contains("Save file not found"));
}

TEST_F(SaveDataTest, CompletingADayAndAwardingCoinsSaveAtOnce) {
  Launch();
  SaveData::data().CompleteDay();
  EXPECT_EQ(OnDisk(), PlayerData(1, 0));
  SaveData::data().AddCoins(100);
  EXPECT_EQ(OnDisk(), PlayerData(1, 100));
  EXPECT_EQ(SaveData::data().GetCurrentDay(), 1);
  EXPECT_EQ(SaveData::data().GetCoins(), 100);
}

TEST_F(SaveDataTest, SumsStopAtTheIntegerLimits) {
  WriteBytes(file(), PlayerDataFile::Encode(PlayerData(INT32_MAX, INT32_MAX - 5)));
  Launch();
  SaveData::data().CompleteDay();
  SaveData::data().AddCoins(100);
  EXPECT_EQ(OnDisk(), PlayerData(INT32_MAX, INT32_MAX));
  SaveData::data().AddCoins(INT32_MIN);
  SaveData::data().AddCoins(INT32_MIN);
  EXPECT_EQ(OnDisk(), PlayerData(INT32_MAX, INT32_MIN));
}

TEST_F(SaveDataTest, RKeyResetsSavesAndLogsAndLaterWinsCountFromZero) {
  WriteBytes(file(), PlayerDataFile::Encode(PlayerData(5, 40)));
  Launch();
  engine->Step();
  script->PressKey(eng::Key::R);
  engine->Step();
  EXPECT_EQ(SaveData::data(), PlayerData(0, 0));
  EXPECT_EQ(OnDisk(), PlayerData(0, 0));
  EXPECT_EQ(log.Count("DATA RESET"), 1);
  engine->Step(3);  // the release and later frames do not reset again
  EXPECT_EQ(log.Count("DATA RESET"), 1);
  SaveData::data().CompleteDay();  // the level in progress is won
  SaveData::data().AddCoins(100);
  EXPECT_EQ(OnDisk(), PlayerData(1, 100));
}

TEST_F(SaveDataTest, ReloadKeepsTheRecordInMemoryAndDoesNotReadTheFile) {
  WriteBytes(file(), PlayerDataFile::Encode(PlayerData(5, 40)));
  Launch();
  engine->Step();
  ASSERT_EQ(Stores().size(), 1u);
  eng::Ref<SaveData> survivor = Stores()[0];
  const std::string changed = PlayerDataFile::Encode(PlayerData(9, 9));
  WriteBytes(file(), changed);  // if the file were read again, (9, 9) would show
  for (int i = 0; i < 3; ++i) {
    engine->ReloadActiveScene();
    engine->Step();
    engine->Step();  // the duplicate is gone by the end of its first frame
    ASSERT_TRUE(survivor);
    ASSERT_EQ(Stores().size(), 1u);
    EXPECT_EQ(Stores()[0], survivor.get());
  }
  EXPECT_EQ(SaveData::data(), PlayerData(5, 40));
  EXPECT_EQ(Saved(), changed);  // nor written
  script->PressKey(eng::Key::R);
  engine->Step();
  EXPECT_EQ(log.Count("DATA RESET"), 1);  // one store answers the key
  EXPECT_EQ(OnDisk(), PlayerData(0, 0));
}

TEST_F(SaveDataTest, TheLevelSceneOpensWithTheStore) {
  engine = std::make_unique<eng::Engine>();
  RegisterScenes(*engine);
  eng::Scene& s = engine->LoadScene(kLevelScene);
  ASSERT_GT(s.objectCount(), 0u);
  EXPECT_NE(s.objects()[0]->GetComponent<SaveData>(), nullptr);
  SaveData::Flush();
  EXPECT_TRUE(eng::Storage::FileExists(file()));
}

struct BadFile {
  const char* name;
  std::string bytes;
};

TEST_F(SaveDataTest, BadFilesAreKeptAsideWithAWarningAndPlayStartsAfresh) {
  const std::string good = PlayerDataFile::Encode(PlayerData(5, 40));
  std::string foreignLib = good;
  foreignLib.replace(23, 8, "OtherApp");
  const std::vector<BadFile> cases = {
      {"empty", ""},
      {"truncated", good.substr(0, 100)},
      {"flipped bit", std::string(good).replace(5, 1, "\x7F")},
      {"foreign text", "{\"currentDay\": 5, \"coins\": 40}"},
      {"another library", foreignLib},
      {"trailing data", good + "x"},
      {"oversized", good + std::string(4 << 20, '\0')},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    log.Clear();
    WriteBytes(file(), c.bytes);
    Launch();
    const std::string aside = file() + ".bad-1";
    bool warned = false;
    for (const eng::LogLine& l : log.lines())
      if (l.level == LogLevel::Warning && l.text.find(file() + " ") != std::string::npos &&
          l.text.find(aside) != std::string::npos)
        warned = true;
    EXPECT_TRUE(warned);
    EXPECT_EQ(ReadBytes(aside), c.bytes);  // kept whole
    EXPECT_EQ(SaveData::data(), PlayerData(0, 0));
    EXPECT_EQ(OnDisk(), PlayerData(0, 0));
    EXPECT_EQ(testutil::Listing(dir.path()),
              (std::vector<std::string>{"player.dat", "player.dat.bad-1"}));
  }
}

TEST_F(SaveDataTest, ADirectoryInPlaceOfTheFileIsMovedAsideToo) {
  std::filesystem::create_directories(file() + "/inner");
  WriteBytes(file() + ".bad-1", "an older bad file");
  Launch();
  EXPECT_TRUE(log.Contains(file() + ".bad-2", LogLevel::Warning));
  EXPECT_TRUE(std::filesystem::is_directory(file() + ".bad-2/inner"));
  EXPECT_EQ(ReadBytes(file() + ".bad-1"), "an older bad file");
  EXPECT_EQ(OnDisk(), PlayerData(0, 0));
}

// When the bad file cannot be kept aside (here every aside name is taken), it must not be
// overwritten either: play goes on in memory and the file stays as it was.
TEST_F(SaveDataTest, ABadFileThatCannotBeMovedAsideIsNeverOverwritten) {
  WriteBytes(file(), "not a save");
  for (int n = 1; n <= 10000; ++n) WriteBytes(file() + ".bad-" + std::to_string(n), "");
  Launch();
  EXPECT_TRUE(log.Contains("could not be moved aside", LogLevel::Error));
  EXPECT_EQ(SaveData::data(), PlayerData(0, 0));
  SaveData::data().CompleteDay();
  EXPECT_EQ(SaveData::data(), PlayerData(1, 0));
  EXPECT_TRUE(log.Contains("progress not saved", LogLevel::Error));
  EXPECT_EQ(Saved(), "not a save");
}

TEST_F(SaveDataTest, AnUnwritableDataDirLogsErrorsAndPlayGoesOn) {
  WriteBytes(dir / "not-a-dir", "x");
  eng::Storage::SetDataDir(dir / "not-a-dir/ShaveRun");
  Launch();
  EXPECT_TRUE(log.Contains("progress not saved", LogLevel::Error));
  EXPECT_EQ(SaveData::data(), PlayerData(0, 0));
  log.Clear();
  SaveData::data().CompleteDay();
  SaveData::Flush();
  SaveData::data().AddCoins(100);
  SaveData::Flush();
  EXPECT_EQ(log.Count("progress not saved"), 2);
  EXPECT_EQ(SaveData::data(), PlayerData(1, 100));  // kept in memory
  engine->ReloadActiveScene();
  engine->Step(3);
  EXPECT_EQ(SaveData::data(), PlayerData(1, 100));
}

// Mutated files through the whole load path: a good record loads, anything else is kept aside
// byte for byte and play starts at (0, 0); the file left behind is always a valid record.
TEST_F(SaveDataTest, MutatedFilesNeverCrashOrGetLost) {
  std::mt19937 rng(7);
  for (int iter = 0; iter < 200; ++iter) {
    std::string f = PlayerDataFile::Encode(PlayerData(static_cast<int32_t>(rng() % 50), 7));
    switch (rng() % 3) {
      case 0:
        f[rng() % f.size()] ^= static_cast<char>(1 << (rng() % 8));
        break;
      case 1:
        f.resize(rng() % f.size());
        break;
      case 2:
        f.insert(rng() % f.size(), 1, static_cast<char>(rng()));
        break;
    }
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    WriteBytes(file(), f);
    Launch();
    if (std::optional<PlayerData> d = PlayerDataFile::Decode(f)) {
      ASSERT_EQ(SaveData::data(), *d);
    } else {
      ASSERT_EQ(SaveData::data(), PlayerData(0, 0));
      ASSERT_EQ(ReadBytes(file() + ".bad-1"), f) << "iteration " << iter;
    }
    ASSERT_EQ(OnDisk(), SaveData::data());
  }
}

// A file that cannot be read (here an I/O error: /proc/self/mem at address 0) may well be a
// good save on a passing fault: it stays where it is and is never written over in this run.
TEST_F(SaveDataTest, AFileThatCannotBeReadIsLeftAloneAndNotWrittenOver) {
  std::filesystem::create_symlink("/proc/self/mem", file());
  Launch();
  EXPECT_TRUE(log.Contains("could not be read", LogLevel::Error));
  EXPECT_EQ(SaveData::data(), PlayerData(0, 0));
  log.Clear();
  SaveData::data().CompleteDay();
  SaveData::data().AddCoins(100);
  SaveData::Flush();
  EXPECT_EQ(SaveData::data(), PlayerData(1, 100));
  EXPECT_EQ(log.Count("progress not saved"), 2);
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_EQ(std::filesystem::read_symlink(file()), "/proc/self/mem");
  EXPECT_EQ(testutil::Listing(dir.path()), (std::vector<std::string>{"player.dat"}));
}

int NoLocksFlock(int, int) {
  errno = ENOLCK;
  return -1;
}

// A directory that cannot be locked at all (flock refused, the lock file's place taken) is not
// taken for a free one: the progress is read and played, never written, and that is said once.
TEST_F(SaveDataTest, ADirectoryThatCannotBeLockedIsPlayedWithoutSavingSaidOnce) {
  const std::string mine = PlayerDataFile::Encode(PlayerData(15, 300));
  WriteBytes(file(), mine);
  std::filesystem::create_directory(dir / eng::Storage::kLockFileName);
  eng::Storage::SetFlockForTest(&NoLocksFlock);
  Launch();
  eng::Storage::SetFlockForTest(nullptr);
  EXPECT_EQ(SaveData::data(), PlayerData(15, 300));
  SaveData::data().CompleteDay();
  SaveData::data().AddCoins(100);
  SaveData::Reset();
  EXPECT_EQ(Saved(), mine);
  EXPECT_EQ(log.Count("playing without saving"), 1);
  int problems = 0;
  for (const eng::LogLine& line : log.lines()) problems += line.level != LogLevel::Info;
  EXPECT_EQ(problems, 1) << "one line says it, not one per save";
}

// Another running game holds the data directory: this one reads the progress and plays, but
// never writes it, nor moves a file of the other's aside.
TEST_F(SaveDataTest, WhileAnotherGameHoldsTheDirectoryProgressIsReadButNotSaved) {
  const std::string theirs = PlayerDataFile::Encode(PlayerData(5, 40));
  WriteBytes(file(), theirs);
  const int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  Launch();
  EXPECT_TRUE(log.Contains("in use by another running game", LogLevel::Warning));
  EXPECT_EQ(SaveData::data(), PlayerData(5, 40));
  SaveData::data().CompleteDay();
  SaveData::Reset();
  EXPECT_EQ(Saved(), theirs);
  EXPECT_TRUE(log.Contains("progress not saved", LogLevel::Error));

  WriteBytes(file(), "damaged by the other game");
  Launch();
  EXPECT_EQ(SaveData::data(), PlayerData(0, 0));
  EXPECT_EQ(Saved(), "damaged by the other game");
  EXPECT_EQ(testutil::Listing(dir.path()), (std::vector<std::string>{"player.dat"}));

  ::close(other);  // that game has quit: the next start saves again
  Launch();
  EXPECT_FALSE(log.Contains("could not be moved aside"));
  EXPECT_EQ(OnDisk(), PlayerData(0, 0));
  EXPECT_EQ(ReadBytes(file() + ".bad-1"), "damaged by the other game");
}

TEST_F(SaveDataTest, TemporariesOfKilledSavesAreRemovedAtLoad) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  const std::string stale = "player.dat.tmp-" + std::to_string(pid) + "-0";
  WriteBytes(dir / stale, "half a save");
  WriteBytes(file(), PlayerDataFile::Encode(PlayerData(3, 0)));
  Launch();
  EXPECT_EQ(SaveData::data(), PlayerData(3, 0));
  EXPECT_EQ(testutil::Listing(dir.path()), (std::vector<std::string>{"player.dat"}));
}

TEST_F(SaveDataTest, ABurstOfSavesEndsWithTheLastRecordOnDisk) {
  Launch();
  for (int i = 0; i < 500; ++i) {
    SaveData::data().AddCoins(1);
    if (i % 50 == 0) SaveData::data().CompleteDay();
  }
  EXPECT_EQ(OnDisk(), PlayerData(10, 500));
  // Quitting (the engine and its surviving store go) right after a save keeps it.
  SaveData::data().AddCoins(1);
  engine.reset();
  EXPECT_EQ(PlayerDataFile::Decode(ReadBytes(file())), PlayerData(10, 501));
}

// Holds the writer's thread after it wrote a file named "slow", so that a write queued behind
// it is still pending.
void HoldAfterSlowFile(const std::string& path) {
  if (path.ends_with("/slow")) std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// A save still on its way when the store loads (queued by a store of an earlier engine, or
// anyone else) is what the load reads, never the file as it was before.
TEST_F(SaveDataTest, ALoadWaitsForASaveStillPending) {
  eng::Storage::SetWriteHook(HoldAfterSlowFile);
  eng::FileWriter::Shared().Write(dir / "slow", "x");
  eng::FileWriter::Shared().Write(file(), PlayerDataFile::Encode(PlayerData(7, 70)));
  Launch();
  eng::Storage::SetWriteHook(nullptr);
  EXPECT_EQ(SaveData::data(), PlayerData(7, 70));
  EXPECT_EQ(OnDisk(), PlayerData(7, 70));
}

// The process exits right after a save, with no flush of its own: the save is on disk.
TEST_F(SaveDataTest, ExitingRightAfterASaveKeepsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, no writer thread copied
  // The child runs this test again from the top: it takes the parent's directory from here.
  if (!std::getenv("SHAVERUN_EXIT_TEST_DIR"))
    ::setenv("SHAVERUN_EXIT_TEST_DIR", dir.path().c_str(), 1);
  const std::string target = std::getenv("SHAVERUN_EXIT_TEST_DIR");
  EXPECT_EXIT(
      {
        eng::Storage::SetDataDir(target);
        Launch();
        SaveData::data().AddCoins(12345);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv("SHAVERUN_EXIT_TEST_DIR");
  EXPECT_EQ(PlayerDataFile::Decode(ReadBytes(target + "/player.dat")), PlayerData(0, 12345));
}

}  // namespace
}  // namespace game
