#include "game/level/save_data.h"

#include "game/level/coin_account.h"
#include "game/level/collection_store.h"
#include "game/level/player_data_file.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/io/file_writer.h"
#include "platform/io/input.h"
#include "platform/io/storage.h"

namespace game {

PlayerProgress* SaveData::progress_ = nullptr;

void SaveData::Use(PlayerProgress* progress) { progress_ = progress; }

PlayerProgress& SaveData::Progress() {
  static PlayerProgress processWide;
  return progress_ ? *progress_ : processWide;
}
eng::Ref<SaveData> SaveData::instance_;
std::string SaveData::notSaving_;
uint64_t SaveData::lastSave_ = 0;
std::optional<PlayerData> SaveData::replayStart_;
bool SaveData::notSavingSaid_ = false;

void SaveData::Awake() {
  Progress().savePath = eng::Storage::DataDir() + "/player.dat";
  if (!instance_) {
    instance_ = this;
    scene().DontDestroyOnLoad(&gameObject());
    Load();
    CollectionStore::Game().Load(eng::Storage::DataDir());
  } else {
    // A reloaded scene's copy: the surviving store already holds the record.
    scene().Destroy(&gameObject());
  }
}

void SaveData::OnDestroy() {
  // The surviving store goes with the engine, when the game quits: what it saved reaches the disk.
  if (instance_.get() == this) Flush();
}

void SaveData::Update() {
  if (instance_.get() != this) return;
  if (eng::Input::GetKeyDown(eng::Key::R)) {
    Reset();
    CollectionStore::Game().Reset();
    eng::Log::Info("DATA RESET");
  }
}

void SaveData::ReplayFrom(PlayerData start) { replayStart_ = start; }

void SaveData::Load() {
  LoadFile();
  if (!replayStart_ || Progress().data == *replayStart_) return;
  const PlayerData found = Progress().data;
  Progress().data = *replayStart_;
  notSaving_ = "the replay starts from other progress than " + Progress().savePath + " holds";
  notSavingSaid_ = true;
  eng::Log::Warning("the replay was recorded on day " + std::to_string(Progress().data.currentDay) +
                    " with " + std::to_string(Progress().data.coins) + " coins, but " +
                    Progress().savePath + " holds day " + std::to_string(found.currentDay) +
                    " with " + std::to_string(found.coins) +
                    " coins: replaying from the recorded progress, without saving");
}

void SaveData::LoadFile() {
  Flush();  // a save of ours still on its way would otherwise be read as it was before
  notSaving_.clear();
  notSavingSaid_ = false;
  const std::string dir = eng::Storage::DataDir();
  // One game at a time writes a data directory; a second one plays without saving, so neither
  // overwrites the other's progress.
  std::string lockError;
  const eng::Storage::LockResult lock = eng::Storage::LockDirectory(dir, lockError);
  const bool inUse = lock == eng::Storage::LockResult::Held;
  if (inUse) {
    notSaving_ = "the progress in " + dir + " is in use by another running game";
    eng::Log::Warning(notSaving_ + "; playing without saving");
  } else if (lock == eng::Storage::LockResult::Failed && eng::Storage::FileExists(dir)) {
    // Unlocked, another game could overwrite ours (or ours its): play, but write nothing. (A
    // folder that is not there at all cannot be written by anyone; its saves say so themselves.)
    notSaving_ = "the progress folder " + dir + " could not be locked";
    notSavingSaid_ = true;
    eng::Log::Error(lockError + "; playing without saving");
  } else {
    if (lock == eng::Storage::LockResult::Failed) eng::Log::Error(lockError);
    eng::Storage::RemoveStaleTemporaries(Progress().savePath);
  }
  // One byte more than a good file tells an oversized file without reading all of it.
  eng::Storage::ReadStatus status;
  std::optional<std::string> bytes =
      eng::Storage::ReadFile(Progress().savePath, PlayerDataFile::kFileSize + 1, &status);
  if (status == eng::Storage::ReadStatus::Missing) {
    eng::Log::Info("Save file not found in " + Progress().savePath);
    Progress().data = PlayerData();
    Save();
    return;
  }
  if (status == eng::Storage::ReadStatus::Failed) {
    // The file may be good and only out of reach for now: never move it or write over it.
    Progress().data = PlayerData();
    notSaving_ = Progress().savePath + " could not be read";
    eng::Log::Error("progress file " + Progress().savePath +
                    " could not be read; it is left where it is, play starts from a new record "
                    "and progress is not saved in this run");
    return;
  }
  std::string why = "not a regular file";
  std::optional<PlayerData> read;
  if (bytes) read = PlayerDataFile::Decode(*bytes, &why);
  if (read) {
    Progress().data = *read;
    Save();
    return;
  }
  Progress().data = PlayerData();
  if (inUse) {
    eng::Log::Warning("progress file " + Progress().savePath + " is not a valid save (" + why +
                      "); the running game owns it, so it is left alone");
    return;
  }
  std::string aside = eng::Storage::MoveAside(Progress().savePath);
  if (aside.empty()) {
    notSaving_ = Progress().savePath + " holds a bad file that could not be moved aside";
    eng::Log::Error("progress file " + Progress().savePath + " is not a valid save (" + why +
                    ") and could not be moved aside; it is left untouched and progress is not "
                    "saved in this run");
    return;
  }
  eng::Log::Warning("progress file " + Progress().savePath + " is not a valid save (" + why +
                    "); kept it as " + aside + " and started a new record");
  Save();
}

void SaveData::Save() {
  if (Progress().savePath.empty()) {
    eng::Log::Warning("progress not saved: no progress store has been created");
    return;
  }
  if (!notSaving_.empty()) {
    if (!notSavingSaid_) eng::Log::Error("progress not saved: " + notSaving_);
    return;
  }
  lastSave_ = eng::FileWriter::Shared().Write(
      Progress().savePath, PlayerDataFile::Encode(Progress().data),
      "progress not saved to " + Progress().savePath + "; playing on with the record in memory");
}

void SaveData::Flush() { eng::FileWriter::Shared().Flush(); }

bool SaveData::IsDurable() { return eng::FileWriter::Shared().DurableUpTo() >= lastSave_; }

bool SaveData::CanSave() { return notSaving_.empty() && !Progress().savePath.empty(); }

bool SaveData::SaveDurably(std::string& error) {
  const PlayerProgress& p = Progress();
  if (!CanSave()) {
    error = p.savePath.empty() ? "no progress store has been created" : notSaving_;
    return false;
  }
  Flush();  // an older save still queued must not land after this one
  return eng::Storage::WriteFileAtomic(p.savePath, PlayerDataFile::Encode(p.data), error);
}

namespace {
// The progress in use: the app's PlayerProgress once it has handed it over.
class SavedCoinsAccount final : public CoinAccount {
 public:
  int32_t Day() const override { return SaveData::data().currentDay; }
  int32_t Coins() const override { return SaveData::data().coins; }
  bool CanSave() const override { return SaveData::CanSave(); }
  bool SetCoinsDurably(int32_t coins, std::string& error) override {
    PlayerData& data = SaveData::data();
    const int32_t before = data.coins;
    data.coins = coins;
    if (SaveData::SaveDurably(error)) return true;
    data.coins = before;  // a failed atomic write left the file as it was
    return false;
  }
};
}  // namespace

CoinAccount& SavedCoins() {
  static SavedCoinsAccount account;
  return account;
}

void SaveData::Reset() {
  Progress().data = PlayerData();
  Save();
}

}  // namespace game
