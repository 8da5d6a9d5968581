// PlayerProgress: the player's progress as one object: the record (day and coins), where it is
// saved, and whether saving is possible in this run. The app owns the one in use and hands it to
// the scene builders; SaveData loads, saves and resets it and keeps the static access to it
// (SaveData::data()) for the code and tests that do not get it handed. Depends on PlayerData.
#pragma once

#include <string>

#include "game/level/player_data.h"

namespace game {

class PlayerProgress {
 public:
  PlayerData data;       // the record the game reads and changes
  std::string savePath;  // data directory + "/player.dat", set when the store loads it
};

}  // namespace game
