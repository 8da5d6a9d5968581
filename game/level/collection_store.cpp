/*
 * Keeps the collection record in memory and on disk, in step with the coin balance held by the
 * account. Load has to come first, since it sets the path that Write needs, and it hands a
 * leftover journal to Settle. Buy, and a full bar in AddStars when no skin is left to give, go
 * through ChangeCoins, which journals, moves the coins and then applies the change. Other changes
 * take a single write. Buy, Choose and Reset raise SkinChosen after updating the record, so
 * listeners see the new state.
 */
#include "game/level/collection_store.h"

#include <csignal>
#include <limits>
#include <optional>
#include <string>

#include "game/level/coin_account.h"
#include "game/level/collection_file.h"
#include "game/level/razor_catalogue.h"
#include "platform/core/log.h"
#include "platform/io/analytics.h"
#include "platform/io/storage.h"

namespace game {

int CollectionStore::killAfterStep_ = 0;

CollectionStore& CollectionStore::Game() {
  static CollectionStore store(SavedCoins());
  return store;
}

void CollectionStore::Step(int step) {
#ifndef __EMSCRIPTEN__
  // SIGKILL cannot be caught, so no destructor or exit handler runs and the disk stays exactly as
  // the step left it.
  if (killAfterStep_ == step) std::raise(SIGKILL);
#else
  (void)step;
#endif
}

// Resets the record and both flags first, so a second call starts afresh. Each early return below
// leaves an empty record.
void CollectionStore::Load(const std::string& dir) {
  record_ = Collection();
  path_ = dir + "/" + std::string(CollectionFile::kName);
  exists_ = false;
  readOnly_ = false;
  // Skipped when this run may not save, because another running game may own the folder and its
  // temporary files.
  if (account_->CanSave()) eng::Storage::RemoveStaleTemporaries(path_);
  eng::Storage::ReadStatus status;
  // Asks for one byte more than the limit: 65537 bytes back means the file is too large, while a
  // file of exactly 65536 still passes.
  std::optional<std::string> bytes =
      eng::Storage::ReadFile(path_, CollectionFile::kMaxSize + 1, &status);
  if (status == eng::Storage::ReadStatus::Missing) return;
  if (status == eng::Storage::ReadStatus::Failed) {
    readOnly_ = true;
    eng::Log::Error("collection file " + path_ +
                    " could not be read; it is left where it is and not written in this run");
    return;
  }
  // Stands when the read gave no bytes though the status was neither Missing nor Failed; the size
  // check or Decode replaces it otherwise.
  std::string why = "not a regular file";
  if (bytes && bytes->size() > CollectionFile::kMaxSize) why = "larger than any collection";
  Collection read;
  if (bytes && bytes->size() <= CollectionFile::kMaxSize &&
      CollectionFile::Decode(*bytes, read, why)) {
    record_ = std::move(read);
    exists_ = true;
    Settle();
    return;
  }
  if (!account_->CanSave()) {
    readOnly_ = true;
    eng::Log::Warning("collection file " + path_ + " is not valid (" + why +
                      "); the running game owns it, so it is left alone");
    return;
  }
  // Once the bad file is out of the way, `exists_` and `readOnly_` are both still false, so the
  // next change can write a new file under the old name.
  const std::string aside = eng::Storage::MoveAside(path_);
  if (aside.empty()) {
    readOnly_ = true;
    eng::Log::Error("collection file " + path_ + " is not valid (" + why +
                    ") and could not be moved aside; it is left untouched and not written in "
                    "this run");
    return;
  }
  eng::Log::Warning("collection file " + path_ + " is not valid (" + why + "); kept it as " +
                    aside + " and started an empty collection; the progress is unchanged");
}

// Finishes or drops a change cut short. With coinsBefore 500 and delta -200, a balance of 300 on
// the journaled day means the coins were taken and the skin is given; a balance still at 500 drops
// the journal. SkinChosen is not raised here, so the worn skin must be read after Load.
void CollectionStore::Settle() {
  if (!record_.pending) return;
  const Collection::Pending p = *record_.pending;
  record_.pending.reset();
  // Added in 64 bits because Decode lets both numbers span the whole int32 range.
  const int64_t after = static_cast<int64_t>(p.coinsBefore) + p.delta;
  const bool paid = account_->Day() == p.day && account_->Coins() == after;
  if (paid) {
    if (p.kind == Collection::Pending::Kind::Buy) {
      // Decode does not compare the journaled skin with the owned ones. Adding it a second time
      // would make the next Decode refuse the whole file as "owned twice".
      if (!record_.Owns(p.skin)) {
        record_.purchases.push_back({p.skin, -p.delta, p.day});
        record_.chosen = p.skin;
      }
    } else {
      record_.gifts.push_back({p.delta, p.day});
    }
  }
  eng::Log::Info(std::string("collection: a coin change interrupted on level ") +
                 std::to_string(p.day) + (paid ? " was completed" : " was undone"));
  std::string error;
  if (Writable() && !Write(error)) eng::Log::Error(error);
}

bool CollectionStore::Writable() const { return !readOnly_ && account_->CanSave(); }

bool CollectionStore::Write(std::string& error) {
  if (path_.empty()) {
    error = "the collection was never loaded";
    return false;
  }
  if (!eng::Storage::WriteFileAtomic(path_, CollectionFile::Encode(record_), error)) return false;
  exists_ = true;
  return true;
}

int CollectionStore::ChosenIndex() const {
  const int i = RazorCatalogue::Find(record_.chosen);
  return i < 0 ? RazorCatalogue::kClassic : i;
}

bool CollectionStore::Owns(int index) const {
  const auto skins = RazorCatalogue::Skins();
  // The sign is tested before the cast, as a negative index would turn into a huge size_t.
  return index >= 0 && static_cast<size_t>(index) < skins.size() &&
         record_.Owns(skins[static_cast<size_t>(index)].id);
}

bool CollectionStore::ShopOpen() const { return account_->Day() >= RazorCatalogue::kFirstShopDay; }

// Callers check Writable() first. False means the balance was not changed and `apply` did not run.
// True means the coins have moved, even if the last write failed, since the journal on disk still
// allows the change to be completed.
template <class Apply>
bool CollectionStore::ChangeCoins(const Collection::Pending& p, Apply apply) {
  std::string error;
  record_.pending = p;
  if (!Write(error)) {
    record_.pending.reset();
    eng::Log::Error(error + "; nothing was changed");
    return false;
  }
  Step(1);
  const int64_t after = static_cast<int64_t>(p.coinsBefore) + p.delta;
  // The range test comes first, so the cast below cannot wrap: 2147483600 + 100 exceeds the int32
  // maximum and SetCoinsDurably is not called.
  if (after < std::numeric_limits<int32_t>::min() || after > std::numeric_limits<int32_t>::max() ||
      !account_->SetCoinsDurably(static_cast<int32_t>(after), error)) {
    record_.pending.reset();
    std::string undo;
    // If this write fails too, the next start finds the old balance and drops the journal.
    if (!Write(undo)) eng::Log::Error(undo);
    eng::Log::Error(error + "; nothing was changed");
    return false;
  }
  Step(2);
  // The journal is cleared and the change applied before the one write that follows, so the file
  // never holds the new entry and its journal together.
  record_.pending.reset();
  apply();
  // If this write fails, the journal on disk is settled as completed at the next start.
  if (!Write(error)) eng::Log::Error(error);
  Step(3);
  return true;
}

// Every refusal is decided before anything changes, and the order picks the reason: an owned skin
// reports AlreadyOwned even when the shop is closed or the coins are short.
CollectionStore::BuyResult CollectionStore::Buy(int index) {
  const auto skins = RazorCatalogue::Skins();
  if (index < 0 || static_cast<size_t>(index) >= skins.size()) return BuyResult::UnknownSkin;
  const RazorSkinEntry& skin = skins[static_cast<size_t>(index)];
  if (record_.Owns(skin.id)) return BuyResult::AlreadyOwned;
  if (!ShopOpen()) return BuyResult::TooEarly;
  if (account_->Coins() < skin.price) return BuyResult::NotEnoughCoins;
  if (!Writable()) return BuyResult::NotSaved;
  // Read once, so the journal, the purchase entry and the analytics event carry the same day.
  const int32_t day = account_->Day();
  Collection::Pending p{Collection::Pending::Kind::Buy, std::string(skin.id), -skin.price, day,
                        account_->Coins()};
  if (!ChangeCoins(p, [&] {
        record_.purchases.push_back({std::string(skin.id), skin.price, day});
        record_.chosen = std::string(skin.id);
      }))
    return BuyResult::NotSaved;
  eng::Analytics::ShopBought(skin.id, skin.price, std::to_string(day));
  SkinChosen.Raise(index);
  return BuyResult::Bought;
}

// The choice takes effect for this run even when it cannot be saved. Choosing the skin already
// worn writes nothing but still raises the event.
bool CollectionStore::Choose(int index) {
  if (!Owns(index)) return false;
  const std::string id(RazorCatalogue::Skins()[static_cast<size_t>(index)].id);
  if (record_.chosen != id) {
    record_.chosen = id;
    std::string error;
    if (Writable() && !Write(error)) eng::Log::Error(error);
  }
  SkinChosen.Raise(index);
  return true;
}

// Fills at most one bar per call. With a goal of 10, 8 stars on the bar and 3 new ones, the total
// is 11: starsAfter shows 10, and 1 star starts the next bar. ratedDay makes a second call for the
// same or an earlier level return with `counted` false.
CollectionStore::Unlock CollectionStore::AddStars(int stars, int32_t wonDay) {
  Unlock u;
  u.goal = RazorCatalogue::UnlockGoal(record_.unlocksGiven);
  u.starsBefore = u.starsAfter = record_.unlockStars;
  if (wonDay < RazorCatalogue::kFirstShopDay || wonDay <= record_.ratedDay || stars <= 0 ||
      !Writable())
    return u;
  u.counted = true;
  record_.ratedDay = wonDay;
  const int32_t total = record_.unlockStars + stars;
  u.starsAfter = std::min(total, u.goal);
  std::string error;
  if (total < u.goal) {
    record_.unlockStars = total;
    if (!Write(error)) eng::Log::Error(error);
    return u;
  }
  u.full = true;
  record_.unlockStars = total - u.goal;  // the rest starts the next bar
  ++record_.unlocksGiven;
  const auto skins = RazorCatalogue::Skins();
  for (size_t i = 1; i < skins.size(); ++i)  // the catalogue runs from the cheapest up
    if (!record_.Owns(skins[i].id)) {
      u.skin = static_cast<int>(i);
      break;
    }
  const std::string level = std::to_string(wonDay);
  if (u.skin >= 0) {
    // Unlike a purchase, an unlocked skin is not put on: `chosen` stays and no event is raised.
    record_.unlocked.emplace_back(skins[static_cast<size_t>(u.skin)].id);
    if (!Write(error)) eng::Log::Error(error);
    eng::Analytics::Unlock(skins[static_cast<size_t>(u.skin)].id, 0, level);
    return u;
  }
  const int32_t day = account_->Day();
  const int32_t gift = RazorCatalogue::kUnlockCoinGift;
  Collection::Pending p{Collection::Pending::Kind::Gift, {}, gift, day, account_->Coins()};
  // The first write inside ChangeCoins also stores the star count, unlocksGiven and ratedDay
  // changed above, so they need no write of their own.
  if (ChangeCoins(p, [&] { record_.gifts.push_back({gift, day}); })) {
    u.coins = gift;
    eng::Analytics::Unlock({}, gift, level);
  }
  return u;
}

void CollectionStore::Reset() {
  record_ = Collection();
  std::string error;
  // Without a file there is nothing to clear, and writing here would create one before the first
  // real change.
  if (exists_ && Writable() && !Write(error)) eng::Log::Error(error);
  SkinChosen.Raise(RazorCatalogue::kClassic);
}

}  // namespace game
