// A purchase killed at any moment: after the next start the progress record and the collection
// agree (every coin that left the balance bought a skin, and every skin bought was paid for).
// The game is killed between the writes of a purchase through its test hook, and a child process
// buying the whole catalogue is killed at random moments, many times over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "game/level/collection_file.h"
#include "game/level/collection_store.h"
#include "game/level/player_data_file.h"
#include "game/level/razor_catalogue.h"
#include "game/level/save_data.h"
#include "platform/io/storage.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// How a run of the game ended: its exit code, or the signal that ended it (negative).
int RunGame(const std::string& env, const std::string& args) {
  const std::string cmd = env + " '" + SHAVERUN_EXE + "' " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    return code > 128 ? -(code - 128) : code;  // the shell reports a killed child as 128 + n
  }
  return WIFSIGNALED(status) ? -WTERMSIG(status) : 999;
}

struct Files {
  PlayerData record;
  Collection collection;
};

// The two files as the next start leaves them, checked to agree.
void ExpectAgree(const std::string& dir, int32_t coinsBefore, Files& out) {
  const auto record = PlayerDataFile::Decode(ReadBytes(dir + "/player.dat"));
  ASSERT_TRUE(record);
  out.record = *record;
  out.collection = Collection();
  const std::string path = dir + "/" + std::string(CollectionFile::kName);
  if (eng::Storage::FileExists(path)) {
    std::string why;
    ASSERT_TRUE(CollectionFile::Decode(ReadBytes(path), out.collection, why)) << why;
  }
  EXPECT_FALSE(out.collection.pending) << "the journal is settled at start";
  for (const auto& p : out.collection.purchases)
    EXPECT_EQ(p.price, RazorCatalogue::Skins()[size_t(RazorCatalogue::Find(p.skin))].price);
  EXPECT_EQ(int64_t(out.record.coins), coinsBefore - out.collection.NetSpent());
}

TEST(PurchaseKill, KilledAfterEachWriteTheNextStartRepairsEitherHalf) {
  // Step 1: journal written, coins not taken: undone. Steps 2 and 3: coins taken: completed.
  const struct {
    int step;
    bool owned;
  } cases[] = {{1, false}, {2, true}, {3, true}};
  for (const auto& c : cases) {
    TempDir dir;
    WriteBytes(dir / "player.dat", PlayerDataFile::Encode(PlayerData(3, 300)));
    const std::string data = " --data-dir '" + dir.path() + "'";
    // The scripted player opens the shop and buys the mint razor within a few seconds.
    EXPECT_EQ(RunGame("SHAVERUN_KILL_AFTER_PURCHASE_STEP=" + std::to_string(c.step),
                      "--headless --autoplay --seed 1 --frames 900" + data),
              -SIGKILL)
        << "step " << c.step;
    Collection left;
    std::string why;
    ASSERT_TRUE(CollectionFile::Decode(ReadBytes(dir / "collection.json"), left, why)) << why;
    EXPECT_EQ(left.pending.has_value(), c.step < 3) << "step " << c.step;
    // The next start: a few frames without the scripted player.
    EXPECT_EQ(RunGame("", "--headless --seed 1 --frames 3" + data), 0);
    Files files;
    ExpectAgree(dir.path(), 300, files);
    EXPECT_EQ(files.collection.Owns("mint"), c.owned) << "step " << c.step;
    EXPECT_EQ(files.record.coins, c.owned ? 0 : 300) << "step " << c.step;
    EXPECT_EQ(files.collection.chosen, c.owned ? "mint" : "classic");
  }
}

// A child process that loads both files and buys every skin in a shuffled order, as fast as it
// can; it never returns.
[[noreturn]] void BuyEverything(const std::string& dir, unsigned seed) {
  eng::Storage::SetDataDir(dir);
  SaveData::Progress().savePath = dir + "/player.dat";  // as the store's Awake sets it
  SaveData::Load();
  CollectionStore& store = CollectionStore::Game();
  store.Load(dir);
  std::vector<int> order;
  for (int i = 1; i < int(RazorCatalogue::Skins().size()); ++i) order.push_back(i);
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  for (int i : order) store.Buy(i);
  SaveData::Flush();
  ::_exit(0);
}

// The next start in a child of its own (the store's writer thread must not live in this process).
void Restart(const std::string& dir) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    eng::Storage::SetDataDir(dir);
    SaveData::Progress().savePath = dir + "/player.dat";  // as the store's Awake sets it
    SaveData::Load();
    CollectionStore::Game().Load(dir);
    SaveData::Flush();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PurchaseKill, KilledAtRandomMomentsOverManyPurchasesTheFilesAlwaysAgree) {
  constexpr int32_t kCoins = 100000;
  auto fresh = [&](const TempDir& dir) {
    WriteBytes(dir / "player.dat", PlayerDataFile::Encode(PlayerData(3, kCoins)));
  };
  // How long buying everything takes here, unkilled.
  std::chrono::microseconds whole{0};
  {
    TempDir dir;
    fresh(dir);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) BuyEverything(dir.path(), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  t0);
    Files files;
    ExpectAgree(dir.path(), kCoins, files);
    EXPECT_EQ(files.collection.purchases.size(), RazorCatalogue::Skins().size() - 1);
  }
  std::mt19937 random(20270102);
  int midPurchase = 0;
  constexpr int kRuns = 80;
  for (int run = 0; run < kRuns; ++run) {
    TempDir dir;
    fresh(dir);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) BuyEverything(dir.path(), unsigned(run));
    std::uniform_int_distribution<long> at(0, whole.count() * 6 / 5);
    std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Collection left;
    std::string why;
    if (CollectionFile::Decode(ReadBytes(dir / "collection.json"), left, why) && left.pending)
      ++midPurchase;
    Restart(dir.path());
    Files files;
    ExpectAgree(dir.path(), kCoins, files);
    if (HasFailure()) {
      ADD_FAILURE() << "run " << run;
      break;
    }
  }
  RecordProperty("killed_mid_purchase", midPurchase);
  std::printf("%d of %d runs were killed with a purchase journaled\n", midPurchase, kRuns);
}

}  // namespace
}  // namespace game
