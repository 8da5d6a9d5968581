// The collection beside the progress record: its file, the shop's rules, the journal that keeps
// the coins and the skins in step, the unlock bar, and what a bad file does.
#include <gtest/gtest.h>

#include <string>

#include "game/level/coin_account.h"
#include "game/level/collection_file.h"
#include "game/level/collection_store.h"
#include "game/level/razor_catalogue.h"
#include "platform/core/log.h"
#include "platform/io/analytics.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// The progress record's balance in memory; a write can be made to fail.
class FakeAccount : public CoinAccount {
 public:
  // The defaults allow a purchase on the day alone: day 3 is the first day the shop sells, as the
  // TooEarly case on day 2 shows. Tests overwrite these fields directly between calls, so the
  // store has to ask the account afresh each time.
  int32_t day = 3, coins = 0;
  bool failWrites = false, canSave = true;
  // Counts successful writes only, since the failing path returns before the increment. Zero
  // therefore means that the balance was never rewritten.
  int writes = 0;
  int32_t Day() const override { return day; }
  int32_t Coins() const override { return coins; }
  bool CanSave() const override { return canSave; }
  // A failed write fills in the error and leaves the coins as they were, so a test can tell a
  // refused payment from one that went through.
  bool SetCoinsDurably(int32_t c, std::string& error) override {
    if (failWrites) {
      error = "disk full";
      return false;
    }
    ++writes;
    coins = c;
    return true;
  }
};

// Members are built in declaration order, so the account must stay above the store that is
// constructed from it. Load is left to each test, because many of them first prepare the balance,
// the day or the file.
class CollectionTest : public ::testing::Test {
 protected:
  std::string file() const { return dir / std::string(CollectionFile::kName); }
  // Reads the file independently of the store, so a test can compare what was saved with what the
  // store holds in memory. A file that does not decode fails the test, though the call still
  // returns a collection.
  Collection OnDisk() const {
    Collection c;
    std::string why;
    EXPECT_TRUE(CollectionFile::Decode(ReadBytes(file()), c, why)) << why;
    return c;
  }
  TempDir dir;
  FakeAccount account;
  CollectionStore store{account};
  eng::LogCapture log;
};

TEST(RazorCatalogue, SixSkinsOrMoreFromThreeHundredUp) {
  const auto skins = RazorCatalogue::Skins();
  // Seven entries are the free classic skin at index 0 and at least six that cost coins.
  ASSERT_GE(skins.size(), 7u);
  EXPECT_EQ(skins[0].price, 0);
  EXPECT_EQ(skins[1].price, 300);  // the cheapest: three won levels
  // Prices rise strictly with the index, so the lowest index not owned is also the cheapest skin
  // not owned. The unlock bar test counts on this when it expects skin 1.
  for (size_t i = 2; i < skins.size(); ++i) EXPECT_GT(skins[i].price, skins[i - 1].price);
  for (size_t i = 0; i < skins.size(); ++i) EXPECT_EQ(RazorCatalogue::Find(skins[i].id), int(i));
  EXPECT_EQ(RazorCatalogue::Find("nope"), -1);
}

// Each field gets a value that differs from its default, so one left out by the writer or the
// reader shows up in the comparison.
TEST(CollectionFileTest, RoundTripsEveryField) {
  Collection c;
  c.purchases = {{"mint", 300, 3}, {"ocean", 600, 9}};
  c.unlocked = {"sunset"};
  c.gifts = {{150, 40}};
  c.chosen = "sunset";
  c.unlockStars = 4;
  c.unlocksGiven = 2;
  c.ratedDay = 12;
  // The journal entry holds the kind, the skin, the change in coins, the day and the balance
  // before the change. Its -800 is not yet part of NetSpent, which stays at 300 + 600 - 150 = 750.
  c.pending = Collection::Pending{Collection::Pending::Kind::Buy, "zebra", -800, 13, 900};
  Collection back;
  std::string why;
  ASSERT_TRUE(CollectionFile::Decode(CollectionFile::Encode(c), back, why)) << why;
  EXPECT_EQ(back, c);
  EXPECT_EQ(c.NetSpent(), 300 + 600 - 150);
}

TEST(CollectionFileTest, RefusesWhatIsNotAValidCollection) {
  const std::string good = CollectionFile::Encode(Collection());
  // Builds a bad file by changing one spot in a good one, so each case fails for a single reason.
  // The searched text must match the encoder's output exactly, including the space after the
  // colon.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  const struct {
    std::string bytes, why;
  } cases[] = {
      {"", "not a JSON object"},
      {"[1]", "not a JSON object"},
      {good.substr(0, good.size() / 2), "not a JSON object"},
      {with("\"version\": 1", "\"version\": 2"), "unknown version 2"},
      {with("\"version\": 1", "\"version\": \"1\""), "no \"version\""},
      {with("\"purchases\": []", "\"purchases\": [{\"skin\":\"rocket\",\"price\":5,\"day\":3}]"),
       "unknown razor skin \"rocket\""},
      {with("\"purchases\": []", "\"purchases\": [{\"skin\":\"classic\",\"price\":5,\"day\":3}]"),
       "unknown razor skin \"classic\""},
      {with("\"purchases\": []", "\"purchases\": [{\"skin\":\"mint\",\"price\":0,\"day\":3}]"),
       "\"price\" is out of range"},
      {with("\"unlocked\": []", "\"unlocked\": [\"mint\", \"mint\"]"),
       "razor skin \"mint\" is owned twice"},
      {with("\"chosen\": \"classic\"", "\"chosen\": \"gold\""),
       "the razor skin worn, \"gold\", is not owned"},
      {with("\"unlockStars\": 0", "\"unlockStars\": -1"), "\"unlockStars\" is out of range"},
      {with("\"ratedDay\": -1", "\"ratedDay\": 1.5"), "\"ratedDay\" is missing or not a whole"},
      {with("\"ratedDay\": -1", "\"ratedDay\": -1, \"pending\": {\"kind\": \"steal\"}"),
       "unknown pending change \"steal\""},
  };
  for (const auto& c : cases) {
    Collection out;
    // The 77 is a marker that no case contains. If it survives, a failed decode has left the
    // caller's collection untouched.
    out.unlockStars = 77;
    std::string why;
    EXPECT_FALSE(CollectionFile::Decode(c.bytes, out, why)) << c.bytes;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(out.unlockStars, 77) << "nothing half read";
  }
}

TEST_F(CollectionTest, AMissingFileIsAnEmptyCollectionAndIsNotCreated) {
  account.day = 0;
  store.Load(dir.path());
  EXPECT_EQ(store.record(), Collection());
  EXPECT_EQ(store.ChosenIndex(), RazorCatalogue::kClassic);
  // The second argument is the level. Level 2 is below the first one that counts, so nothing is
  // added and no file is written.
  EXPECT_EQ(store.AddStars(3, 2).counted, false);  // the first levels count for nothing
  // Choosing the skin already worn succeeds without a save, which the empty directory below
  // confirms.
  EXPECT_EQ(store.Choose(RazorCatalogue::kClassic), true);
  EXPECT_TRUE(testutil::Listing(dir.path()).empty());
}

TEST_F(CollectionTest, BuyingTakesThePriceWearsTheSkinAndWritesBothFiles) {
  account.coins = 1000;
  store.Load(dir.path());
  eng::AnalyticsCapture events;
  // Index 1 is the mint skin at 300, so 1000 coins become 700.
  EXPECT_EQ(store.Buy(1), CollectionStore::BuyResult::Bought);
  EXPECT_EQ(account.coins, 700);
  EXPECT_EQ(store.ChosenIndex(), 1);
  const Collection disk = OnDisk();
  EXPECT_EQ(disk, store.record());
  // The journal entry must be gone once both files are written, or the next Load would try to
  // settle the purchase again.
  EXPECT_FALSE(disk.pending);
  EXPECT_EQ(disk.purchases, (std::vector<Collection::Purchase>{{"mint", 300, 3}}));
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(eng::Analytics::ToJson(events.events()[0]),
            "{\"event\":\"shop-bought\",\"item\":\"mint\",\"price\":300,\"level\":\"3\"}");
  // Wearing another owned skin and back costs nothing.
  EXPECT_TRUE(store.Choose(0));
  EXPECT_EQ(OnDisk().chosen, "classic");
  EXPECT_TRUE(store.Choose(1));
  EXPECT_EQ(account.coins, 700);
}

TEST_F(CollectionTest, RefusedPurchasesChangeNothing) {
  store.Load(dir.path());
  // Each row spoils one condition of a purchase that would otherwise succeed. The 299 coins are
  // one short of the mint price.
  const struct {
    int32_t day, coins;
    int skin;
    bool canSave;
    CollectionStore::BuyResult result;
  } cases[] = {
      {2, 5000, 1, true, CollectionStore::BuyResult::TooEarly},
      {3, 299, 1, true, CollectionStore::BuyResult::NotEnoughCoins},
      {3, 5000, 0, true, CollectionStore::BuyResult::AlreadyOwned},
      {3, 5000, 99, true, CollectionStore::BuyResult::UnknownSkin},
      {3, 5000, -1, true, CollectionStore::BuyResult::UnknownSkin},
      {3, 5000, 1, false, CollectionStore::BuyResult::NotSaved},
  };
  // One store serves all the rows, which works only because a refusal leaves no trace. The write
  // count is likewise never reset.
  for (const auto& c : cases) {
    account.day = c.day;
    account.coins = c.coins;
    account.canSave = c.canSave;
    EXPECT_EQ(store.Buy(c.skin), c.result) << c.day << " " << c.coins << " " << c.skin;
    EXPECT_EQ(account.coins, c.coins);
    EXPECT_EQ(account.writes, 0);
  }
  EXPECT_EQ(store.record(), Collection());
  EXPECT_TRUE(testutil::Listing(dir.path()).empty());
}

TEST_F(CollectionTest, APaymentThatCannotBeWrittenLeavesNoSkinAndNoJournal) {
  account.coins = 400;
  store.Load(dir.path());
  // Set after Load, so that only the payment fails; the collection's own file can still be
  // written.
  account.failWrites = true;
  EXPECT_EQ(store.Buy(1), CollectionStore::BuyResult::NotSaved);
  EXPECT_EQ(account.coins, 400);
  EXPECT_FALSE(store.Owns(1));
  // Unlike a refused purchase, this one leaves a file behind. The journal goes to disk before the
  // payment, and when that fails the file is written again without it.
  EXPECT_EQ(OnDisk(), Collection());
}

// A journal left by a purchase cut short is settled by the balance the progress record holds.
TEST_F(CollectionTest, AJournalLeftBehindIsSettledByTheBalanceFound) {
  // The journal below says 400 coins on day 3 with a change of -300. Only day 3 with exactly 400 -
  // 300 = 100 coins proves that the payment happened.
  const struct {
    int32_t day, coins;
    bool owned;
  } cases[] = {
      {3, 100, true},   // the price was taken: the skin is given
      {3, 400, false},  // it was not: the journal is dropped
      {4, 100, false},  // another day: the record is not the one journaled
      {3, 0, false},    // a reset record
  };
  for (const auto& c : cases) {
    Collection journaled;
    journaled.pending = Collection::Pending{Collection::Pending::Kind::Buy, "mint", -300, 3, 400};
    WriteBytes(file(), CollectionFile::Encode(journaled));
    account.day = c.day;
    account.coins = c.coins;
    // The same store is loaded again for each row, so Load must replace the earlier record
    // entirely; otherwise the mint skin from the first row would still be owned in the second.
    store.Load(dir.path());
    EXPECT_EQ(store.Owns(1), c.owned) << c.coins;
    const Collection disk = OnDisk();
    EXPECT_FALSE(disk.pending);
    EXPECT_EQ(disk.purchases.size(), c.owned ? 1u : 0u);
    EXPECT_EQ(disk.chosen, c.owned ? "mint" : "classic");
    EXPECT_EQ(account.writes, 0) << "the balance is never changed by a repair";
  }
}

TEST_F(CollectionTest, ABadOrNewerFileIsKeptAsideAndPlayGoesOn) {
  // The three files stand for a newer version, bytes that are not JSON, and a size above the
  // limit.
  for (const std::string& bad : {std::string("{\"version\": 7}"), std::string("\x01\x02garbage"),
                                 std::string(CollectionFile::kMaxSize + 10, ' ')}) {
    // A fresh directory for each file keeps the number in the kept file's name at 1.
    TempDir d;
    WriteBytes(d / std::string(CollectionFile::kName), bad);
    account.coins = 300;
    CollectionStore s(account);
    s.Load(d.path());
    EXPECT_EQ(s.record(), Collection());
    EXPECT_EQ(ReadBytes(d / "collection.json.bad-1"), bad);
    EXPECT_TRUE(log.Contains("kept it as " + d / "collection.json.bad-1", eng::LogLevel::Warning));
    EXPECT_EQ(s.Buy(1), CollectionStore::BuyResult::Bought);  // and the shop works on
    EXPECT_EQ(account.coins, 0);
  }
}

TEST_F(CollectionTest, TheUnlockBarFillsByStarsOnceALevelAndGivesSkinsThenCoins) {
  account.coins = 0;
  store.Load(dir.path());
  eng::AnalyticsCapture events;
  // 6 stars for the first unlock, 9 for the next.
  CollectionStore::Unlock u = store.AddStars(3, 3);
  EXPECT_TRUE(u.counted);
  EXPECT_EQ(u.starsBefore, 0);
  EXPECT_EQ(u.starsAfter, 3);
  EXPECT_EQ(u.goal, 6);
  // A level counts once, so the bar stays at 3 stars and a replay cannot fill it.
  EXPECT_FALSE(store.AddStars(3, 3).counted) << "the same level again (the S key)";
  // 3 + 3 reaches the goal of 6 exactly: the skin is given, the bar returns to 0 and the next goal
  // becomes 9.
  u = store.AddStars(3, 4);
  EXPECT_TRUE(u.full);
  EXPECT_EQ(u.skin, 1);  // the cheapest not owned
  EXPECT_TRUE(store.Owns(1));
  EXPECT_EQ(store.record().unlockStars, 0);
  EXPECT_EQ(RazorCatalogue::UnlockGoal(store.record().unlocksGiven), 9);
  EXPECT_EQ(OnDisk(), store.record());
  // Two wins were counted but only one event was sent, because only a full bar is reported.
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(eng::Analytics::ToJson(events.events()[0]),
            "{\"event\":\"unlock\",\"reward\":\"skin\",\"item\":\"mint\",\"level\":\"4\"}");
  // Everything owned: a full bar is a coin gift, which the collection accounts for.
  Collection all = store.record();
  // Starts at 2 because the classic skin is owned from the outset and mint was just unlocked.
  // Listing mint again would make the file invalid as owned twice.
  for (size_t i = 2; i < RazorCatalogue::Skins().size(); ++i)
    all.unlocked.emplace_back(RazorCatalogue::Skins()[i].id);
  // One star short of the goal of 9, so the 2 stars added below make 10 and leave 1 over.
  all.unlockStars = 8;
  WriteBytes(file(), CollectionFile::Encode(all));
  store.Load(dir.path());
  account.day = 20;
  u = store.AddStars(2, 19);
  EXPECT_TRUE(u.full);
  EXPECT_EQ(u.skin, -1);
  EXPECT_EQ(u.coins, RazorCatalogue::kUnlockCoinGift);
  EXPECT_EQ(account.coins, RazorCatalogue::kUnlockCoinGift);
  // Nothing was bought, as mint came from the bar, so the gift alone makes the net spending
  // negative.
  EXPECT_EQ(OnDisk().NetSpent(), -RazorCatalogue::kUnlockCoinGift);
  EXPECT_EQ(store.record().unlockStars, 1);  // the star left over starts the next bar
}

}  // namespace
}  // namespace game
