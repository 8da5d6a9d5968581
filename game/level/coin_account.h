// CoinAccount: where the collection reads the day and the coin balance and spends or adds coins.
// The balance lives in the progress record; a change through here is on disk when the call
// returns, so the collection can order its own writes around it. SavedCoins() is the one over the
// game's progress store.
#pragma once

#include <cstdint>
#include <string>

namespace game {

class CoinAccount {
 public:
  virtual ~CoinAccount() = default;
  virtual int32_t Day() const = 0;
  virtual int32_t Coins() const = 0;
  // False when this run does not write the progress (another game holds the folder, the file
  // could not be read).
  virtual bool CanSave() const = 0;
  // Sets the balance and returns once the record holding it is on disk; on failure the balance in
  // memory is left as it was and `error` says why.
  virtual bool SetCoinsDurably(int32_t coins, std::string& error) = 0;
};

// The account over the progress in use (SaveData::Progress(), the app's PlayerProgress) and
// player.dat.
CoinAccount& SavedCoins();

}  // namespace game
