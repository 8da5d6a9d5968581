// The progress file's bytes: one MS-NRBF record stream holding a PlayerData record (serialization
// header, library, class with members and types, the two Int32 values, message end). The reader
// accepts exactly that record sequence, as this writer produces it, and nothing else; it builds
// no other object from the file.
//
// The library name is part of that sequence: a file naming another library (another program, or
// another simple name than "ShaveRun") is foreign and rejected like any other difference. Only the
// two Int32 values may vary; every 32-bit value of either is a valid record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/level/player_data.h"

namespace game::PlayerDataFile {

// The full display name of the game's code library, written into every progress file.
inline constexpr std::string_view kLibraryName =
    "ShaveRun, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// 77 fixed bytes plus the library name.
inline constexpr size_t kFileSize = 77 + kLibraryName.size();

std::string Encode(const PlayerData& data);
// The record, or nullopt when `bytes` are not exactly the record sequence; then `why` (if given)
// says what was wrong and at which offset.
std::optional<PlayerData> Decode(std::string_view bytes, std::string* why = nullptr);

}  // namespace game::PlayerDataFile
