// SaveData: the progress store. The first one created (with the first level scene) survives
// every later scene load and loads "player.dat" from the data directory into the progress in use
// (the app's PlayerProgress, handed over with Use; a process-wide one until then); those of
// reloaded scenes destroy their whole object at once. The record is written back after every
// change, by the background file writer (the newest record wins; Flush waits for it); the R key
// resets it. Depends on platform/io (Storage, FileWriter, Input) and PlayerDataFile.
//
// A "player.dat" that is not exactly the record sequence (damaged, truncated, foreign, oversized)
// is kept beside itself as "player.dat.bad-<n>", a warning names both files, and play starts from
// a new record. A file that cannot be read at all (permissions, an I/O error) is left where it
// is and never written over in that run; play starts from a new record in memory. While another
// running game holds the data directory's lock, the record is read but never written. A save
// that cannot be written logs an error; play goes on with the record in memory. When the
// directory cannot be locked at all (neither flock nor a lock file works), play goes on without
// saving, said once. Temporary files
// of saves killed mid-write are removed at load.
//
// The collection (CollectionStore::Game) is loaded after the record, and the R key resets it too.
//
// Tests that create a store should point eng::Storage::SetDataDir at a directory of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/level/player_data.h"
#include "game/level/player_progress.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class SaveData : public eng::Component {
 public:
  // The progress in use from now on (not owned; it must outlive every store and scene that
  // uses it); null goes back to the process-wide one.
  static void Use(PlayerProgress* progress);
  static PlayerProgress& Progress();
  // The record the whole game reads and changes, and where it is saved: the progress in use.
  static PlayerData& data() { return Progress().data; }
  static const std::string& savePath() { return Progress().savePath; }

  // Reads the file into `data` (a new record when it is missing or bad), then saves.
  static void Load();
  // Writes `data` to `savePath`, replacing the file atomically.
  static void Save();
  // A new record (0, 0), saved.
  static void Reset();
  // Returns once every save asked for so far is on disk (or failed and was logged).
  static void Flush();
  // Whether every save asked for so far has finished (on disk, or failed and logged), without
  // waiting: what shows a later state (the next level, a new balance) asks this first.
  static bool IsDurable();
  // Writes `data` now, after every save asked for before; true once it is on disk. For changes
  // that another file's write must follow (the collection's purchases).
  static bool SaveDurably(std::string& error);
  // False when this run does not write the progress.
  static bool CanSave();

  // A replay's starting progress, set before the first store loads: when the file holds other
  // progress, the record starts from this one instead and nothing is saved in this run (a
  // warning says so), so the replay plays as recorded and the player's progress is left alone.
  static void ReplayFrom(PlayerData start);

  void Update();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static eng::Ref<SaveData> instance_;
  static PlayerProgress* progress_;
  // Why progress is not written in this run (the file could not be read, a bad file could not be
  // moved aside, another game holds the directory), or empty when it is.
  static std::string notSaving_;
  static bool notSavingSaid_;  // the reason was logged once at load; each save says nothing
  static uint64_t lastSave_;
  static std::optional<PlayerData> replayStart_;
  static void LoadFile();  // the writer's number of the newest save asked for
};

}  // namespace game
