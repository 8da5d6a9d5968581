/*
 * Loads tuning values from a folder and loads them again when something there changes on disk.
 * Start sets the path list and does the first load; Poll then compares fresh stamps with stored
 * ones and goes through Load on a difference. Load renews the stamps before reading, so a refused
 * file is not retried until it changes again.
 */
#include "game/tuning/tuning_watch.h"

#include <sys/stat.h>

#include "game/tuning/tuning.h"
#include "game/tuning/tuning_files.h"
#include "platform/core/log.h"

namespace game {

TuningWatch::Stamp TuningWatch::StampOf(const std::string& path) {
  // stat() rather than std::filesystem: a poll must not allocate.
  struct stat st {};
  // A failed stat gives the default stamp, so a file that appears or vanishes also counts as a
  // change.
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<int64_t>(st.st_size)};
}

void TuningWatch::TakeStamps() {
  stamps_.resize(paths_.size());
  for (size_t i = 0; i < paths_.size(); ++i) stamps_[i] = StampOf(paths_[i]);
}

bool TuningWatch::Start(const std::string& dir) {
  dir_ = dir;
  paths_.clear();
  // The folder is watched too, so its creation after Start is noticed.
  paths_.push_back(dir_);
  for (const std::string& name : TuningFiles::FileNames()) paths_.push_back(dir_ + "/" + name);
  saidMissing_ = false;
  sincePoll_ = 0.f;
  return Load(true);
}

bool TuningWatch::Reload() { return !dir_.empty() && Load(false); }

bool TuningWatch::Load(bool atStart) {
  // Stamps first: a file changed while it is read is read again at the next poll.
  TakeStamps();
  TuningValues loaded;
  // The base values are the built-in ones at start, but the ones in use on a reload.
  const TuningFiles::Result r =
      TuningFiles::Load(dir_, atStart ? DefaultTuning() : Tuning(), loaded);
  MutableTuning() = loaded;
  ++loads_;
  if (r.folderMissing) {
    if (!saidMissing_) eng::Log::Info("tuning: no folder " + dir_ + ", the built-in values apply");
    saidMissing_ = true;
    return true;
  }
  saidMissing_ = false;
  for (const std::string& e : r.errors) eng::Log::Error("tuning: " + e);
  for (const std::string& f : r.refusedFiles)
    eng::Log::Error("tuning: " + f + " refused, " +
                    (atStart ? "its built-in values apply" : "its values in use stay"));
  for (const std::string& m : r.missingFiles)
    eng::Log::Info("tuning: no " + m + ", its built-in values apply");
  eng::Log::Info(std::string("tuning: ") + (atStart ? "loaded " : "reloaded ") + dir_ +
                 (r.ok ? "" : " (" + std::to_string(r.refusedFiles.size()) + " refused)"));
  return r.ok;
}

bool TuningWatch::Poll(float dt) {
  if (dir_.empty()) return false;
  sincePoll_ += dt;
  if (sincePoll_ < kPollSeconds) return false;
  // Reset to zero, not reduced by kPollSeconds, so one long frame causes one poll, not several.
  sincePoll_ = 0.f;
  bool changed = false;
  for (size_t i = 0; i < paths_.size() && !changed; ++i)
    changed = !(StampOf(paths_[i]) == stamps_[i]);
  if (!changed) return false;
  // False here can also mean that a load ran but refused a file.
  return Load(false);
}

}  // namespace game
