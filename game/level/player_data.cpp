#include "game/level/player_data.h"

#include <limits>

#include "game/level/save_data.h"

namespace game {

namespace {
// A wrapped sum would turn a huge balance negative; stopping at the limit keeps it meaningful.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}
}  // namespace

void PlayerData::CompleteDay() {
  currentDay = SaturatingAdd(currentDay, 1);
  SaveData::Save();
}

void PlayerData::AddCoins(int32_t value) {
  coins = SaturatingAdd(coins, value);
  SaveData::Save();
}

}  // namespace game
