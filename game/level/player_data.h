// PlayerData: the player's progress record (the day, which is the level number, and the coin
// balance). Changes through CompleteDay and AddCoins are saved at once by SaveData.
#pragma once

#include <cstdint>

namespace game {

class PlayerData {
 public:
  int32_t currentDay = 0;  // completed levels; the number of the level being played
  int32_t coins = 0;

  PlayerData() = default;
  PlayerData(int32_t day, int32_t coinBalance) : currentDay(day), coins(coinBalance) {}

  // currentDay += 1, then SaveData::Save(). Called when a level is won.
  void CompleteDay();
  int32_t GetCurrentDay() const { return currentDay; }
  int32_t GetCoins() const { return coins; }
  // coins += value, then SaveData::Save(). Sums stop at the 32-bit limits instead of wrapping.
  void AddCoins(int32_t value);

  bool operator==(const PlayerData&) const = default;
};

}  // namespace game
