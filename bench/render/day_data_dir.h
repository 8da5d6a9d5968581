// DayDataDir: a fresh data directory holding a progress file of a chosen day, removed with it, so
// that a drawing benchmark plays that day's course. Depends on the game's progress file format.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/level/player_data.h"
#include "game/level/player_data_file.h"

namespace bench {

struct DayDataDir {
  std::string path;
  explicit DayDataDir(int day) {
    std::string tmpl = "/tmp/shaverun-bench-XXXXXX";
    if (::mkdtemp(tmpl.data())) path = tmpl;
    std::FILE* f = std::fopen((path + "/player.dat").c_str(), "wb");
    if (!f) return;
    const std::string bytes = game::PlayerDataFile::Encode(game::PlayerData(day, 0));
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~DayDataDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  DayDataDir(const DayDataDir&) = delete;
  DayDataDir& operator=(const DayDataDir&) = delete;
};

}  // namespace bench
