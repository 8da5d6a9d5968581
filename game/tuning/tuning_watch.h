// The running game's tuning folder: loaded at start, reloaded on request (the developer key) or
// when a file's modification time or size changes (polled a few times a second; a poll that finds
// nothing changed allocates nothing). Each load replaces Tuning(): the good files' values, and for
// a refused file (every problem logged) the values in use (at start: the built-in defaults). A
// missing folder means the defaults, said once in the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class TuningWatch {
 public:
  static constexpr float kPollSeconds = 0.25f;

  // Loads `dir` into Tuning(); false when a file was refused (its defaults then apply).
  bool Start(const std::string& dir);
  // Reads the folder again; false when a file was refused (its values in use stay) or the watch
  // was never started.
  bool Reload();
  // Counts `dt` seconds and, every kPollSeconds, compares the files' stamps with the last load's;
  // reloads when they differ. True when a reload took place and every file was good.
  bool Poll(float dt);

  const std::string& dir() const { return dir_; }
  int loads() const { return loads_; }  // loads so far, at start and since

 private:
  struct Stamp {
    bool exists = false;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::string& path);
  void TakeStamps();
  bool Load(bool atStart);

  std::string dir_;
  std::vector<std::string> paths_;  // the folder itself, then every file
  std::vector<Stamp> stamps_;
  float sincePoll_ = 0.f;
  int loads_ = 0;
  bool saidMissing_ = false;
};

}  // namespace game
