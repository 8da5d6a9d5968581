// SaveData: the process-wide progress store. The first one created (with the first level scene)
// survives every later scene load and loads "player.dat" from the data directory; those of
// reloaded scenes destroy their whole object at once. The record is written back after every
// change; the R key resets it. Depends on platform/io (Storage, Input) and PlayerDataFile.
//
// A "player.dat" that is not exactly the record sequence (damaged, truncated, foreign, oversized)
// is kept beside itself as "player.dat.bad-<n>", a warning names both files, and play starts from
// a new record. A save that cannot be written logs an error; play goes on with the record in
// memory.
//
// Tests that create a store should point eng::Storage::SetDataDir at a directory of their own.
#pragma once

#include <string>

#include "game/level/player_data.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class SaveData : public eng::Component {
 public:
  static PlayerData data;       // the record the whole game reads and changes
  static std::string savePath;  // data directory + "/player.dat"

  // Reads the file into `data` (a new record when it is missing or bad), then saves.
  static void Load();
  // Writes `data` to `savePath`, replacing the file atomically.
  static void Save();
  // A new record (0, 0), saved.
  static void Reset();

  void Update();

 protected:
  void Awake() override;

 private:
  static eng::Ref<SaveData> instance;
  // Set when a bad file could not be moved aside: it is then never written over in this run.
  static bool keepBadFile;
};

}  // namespace game
