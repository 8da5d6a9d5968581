// write_progress FILE DAY [COINS]: writes a progress file that starts the game on DAY, so a
// benchmark can play a long level straight away.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/level/player_data_file.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: write_progress FILE DAY [COINS]\n");
    return 2;
  }
  char* end = nullptr;
  const long day = std::strtol(argv[2], &end, 10);
  if (*end || day < 0 || day > 1000000) {
    std::fprintf(stderr, "write_progress: bad day '%s'\n", argv[2]);
    return 2;
  }
  long coins = 0;
  if (argc == 4) {
    coins = std::strtol(argv[3], &end, 10);
    if (*end || coins < 0 || coins > 1000000000) {
      std::fprintf(stderr, "write_progress: bad coins '%s'\n", argv[3]);
      return 2;
    }
  }
  const std::string bytes = game::PlayerDataFile::Encode(
      game::PlayerData(static_cast<int32_t>(day), static_cast<int32_t>(coins)));
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "write_progress: cannot write '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}
