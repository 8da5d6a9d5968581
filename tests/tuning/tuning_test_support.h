// Shared by the tuning tests: a temporary tuning folder seeded with the built-in files, edits of
// one value, and a bit-for-bit comparison of two value sets.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "game/tuning/tuning.h"
#include "game/tuning/tuning_files.h"
#include "tests/io/temp_dir.h"

namespace game::test {

// The keys whose values differ in their bits ("" when none).
inline std::string DifferingKeys(const TuningValues& a, const TuningValues& b) {
  std::string keys;
  for (const TuningEntry& e : TuningTable()) {
    auto& ma = const_cast<TuningValues&>(a);
    auto& mb = const_cast<TuningValues&>(b);
    if (std::memcmp(e.field(ma), e.field(mb), e.bytes()) != 0) keys += std::string(e.key) + " ";
  }
  return keys;
}

// A folder holding the built-in files; Set() rewrites one value in its file.
class TuningDir {
 public:
  TuningDir() {
    std::string error;
    ok_ = TuningFiles::WriteAll(dir_.path(), DefaultTuning(), error);
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return dir_.path(); }
  std::string File(std::string_view name) const { return dir_ / std::string(name); }

  // Replaces the "value" of `key` by `json` (text as it goes into the file).
  void Set(std::string_view key, std::string_view json) {
    const std::string file = File(std::string(key.substr(0, key.find('.'))) + ".json");
    std::string text = testutil::ReadBytes(file);
    const std::string at = "\"" + std::string(key) + "\": {\"value\": ";
    const size_t from = text.find(at) + at.size();
    const size_t to = text.find(", \"default\"", from);
    text.replace(from, to - from, json);
    testutil::WriteBytes(file, text);
  }

 private:
  testutil::TempDir dir_;
  bool ok_ = false;
};

}  // namespace game::test
