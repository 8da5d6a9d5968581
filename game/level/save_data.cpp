#include "game/level/save_data.h"

#include "game/level/player_data_file.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/io/input.h"
#include "platform/io/storage.h"

namespace game {

PlayerData SaveData::data;
std::string SaveData::savePath;
eng::Ref<SaveData> SaveData::instance;
bool SaveData::keepBadFile = false;

void SaveData::Awake() {
  savePath = eng::Storage::DataDir() + "/player.dat";
  if (!instance) {
    instance = this;
    scene().DontDestroyOnLoad(&gameObject());
    Load();
  } else {
    // A reloaded scene's copy: the surviving store already holds the record.
    scene().Destroy(&gameObject());
  }
}

void SaveData::Update() {
  if (instance.get() != this) return;
  if (eng::Input::GetKeyDown(eng::Key::R)) {
    Reset();
    eng::Log::Info("DATA RESET");
  }
}

void SaveData::Load() {
  keepBadFile = false;
  if (!eng::Storage::FileExists(savePath)) {
    eng::Log::Info("Save file not found in " + savePath);
    data = PlayerData();
    Save();
    return;
  }
  // One byte more than a good file tells an oversized file without reading all of it.
  std::optional<std::string> bytes =
      eng::Storage::ReadFile(savePath, PlayerDataFile::kFileSize + 1);
  std::string why = "unreadable";
  std::optional<PlayerData> read;
  if (bytes) read = PlayerDataFile::Decode(*bytes, &why);
  if (read) {
    data = *read;
    Save();
    return;
  }
  data = PlayerData();
  std::string aside = eng::Storage::MoveAside(savePath);
  if (aside.empty()) {
    keepBadFile = true;
    eng::Log::Error("progress file " + savePath + " is not a valid save (" + why +
                    ") and could not be moved aside; it is left untouched and progress is not "
                    "saved in this run");
    return;
  }
  eng::Log::Warning("progress file " + savePath + " is not a valid save (" + why +
                    "); kept it as " + aside + " and started a new record");
  Save();
}

void SaveData::Save() {
  if (savePath.empty()) {
    eng::Log::Warning("progress not saved: no progress store has been created");
    return;
  }
  if (keepBadFile) {
    eng::Log::Error("progress not saved: " + savePath +
                    " holds a bad file that could not be moved aside");
    return;
  }
  if (!eng::Storage::WriteFileAtomic(savePath, PlayerDataFile::Encode(data)))
    eng::Log::Error("progress not saved to " + savePath + "; playing on with the record in memory");
}

void SaveData::Reset() {
  data = PlayerData();
  Save();
}

}  // namespace game
