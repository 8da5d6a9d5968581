// libFuzzer entry for the progress file reader (clang only: configure with -DENG_FUZZ=ON and
// CMAKE_CXX_COMPILER=clang++). Whatever the reader accepts must be exactly the writer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/level/player_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (auto d = game::PlayerDataFile::Decode(bytes, &why)) {
    if (game::PlayerDataFile::Encode(*d) != bytes) std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
