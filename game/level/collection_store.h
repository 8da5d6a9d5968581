// CollectionStore: owns the Collection and its file ("collection.json" in the data directory),
// and makes every change that moves coins safe against a kill at any moment. The coins live in
// the progress record (through a CoinAccount), so a purchase writes two files, in this order:
//   1. the collection with the change journaled as `pending` (the balance before, the delta),
//   2. the progress record with the new balance (on disk before the call returns),
//   3. the collection with the skin owned and the journal cleared.
// At load a journal left behind is settled by the balance found: the new balance means the coins
// were taken, so the skin is given; the old one (or any other) means they were not, so the
// journal is dropped. Either way the two files agree again: every coin spent is a skin owned.
//
// Nothing is bought or unlocked before RazorCatalogue::kFirstShopDay, and a missing file is not
// created until then, so the first levels leave only the files a game without a shop leaves. A
// damaged file or one of an unknown version is kept aside as "collection.json.bad-<n>" and play
// goes on with an empty collection; the progress record is never touched by that. A file that
// cannot be read is left alone and not written in that run. Depends on CoinAccount,
// CollectionFile, RazorCatalogue and platform/io (Storage, Analytics).
#pragma once

#include <cstdint>
#include <string>

#include "game/level/collection.h"
#include "platform/core/event.h"

namespace game {

class CoinAccount;

class CollectionStore {
 public:
  enum class BuyResult { Bought, AlreadyOwned, TooEarly, NotEnoughCoins, UnknownSkin, NotSaved };
  // What a won level's stars did to the unlock bar.
  struct Unlock {
    bool counted = false;  // false: too early, or these stars were counted already
    int32_t starsBefore = 0, starsAfter = 0;  // on the bar of `goal` (after: may equal goal)
    int32_t goal = 0;
    bool full = false;  // the bar filled: a skin or a coin gift was given
    int skin = -1;      // the skin given (catalogue index), or -1
    int32_t coins = 0;  // the coins given when every skin was owned already
  };

  // The process-wide store the game uses, over SavedCoins().
  static CollectionStore& Game();

  explicit CollectionStore(CoinAccount& account) : account_(&account) {}

  // Reads the file in `dir` (nothing to read: an empty collection) and settles a journal.
  void Load(const std::string& dir);
  const Collection& record() const { return record_; }
  // Catalogue index of the skin worn.
  int ChosenIndex() const;
  bool Owns(int index) const;
  bool ShopOpen() const;  // the day is late enough to buy

  // Buys the skin at catalogue `index` and wears it (see the write order above).
  BuyResult Buy(int index);
  // Wears an owned skin; false when it is not owned.
  bool Choose(int index);
  // Counts the `stars` of the level `wonDay` once on the unlock bar; a full bar gives the
  // cheapest skin not owned yet, or a coin gift when all are, and starts the next bar.
  Unlock AddStars(int stars, int32_t wonDay);
  // The developer reset: an empty collection, written only if the file exists.
  void Reset();

  // Raised after the worn skin changed (catalogue index).
  eng::Event<int> SkinChosen;

  // Test hook: the process kills itself with SIGKILL right after purchase step `step` (1 to 3)
  // or a gift's matching step; 0 (the default) never.
  static void KillAfterStep(int step) { killAfterStep_ = step; }

 private:
  bool Write(std::string& error);
  bool Writable() const;
  // A journaled coin change: steps 1 to 3 above; `apply` makes the change to the record.
  template <class Apply>
  bool ChangeCoins(const Collection::Pending& p, Apply apply);
  void Settle();
  static void Step(int step);

  CoinAccount* account_;
  Collection record_;
  std::string path_;
  bool exists_ = false;    // the file is on disk (else it is created by the first change)
  bool readOnly_ = false;  // the file could not be read or moved aside: never written over
  static int killAfterStep_;
};

}  // namespace game
