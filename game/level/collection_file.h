// The collection file's bytes ("collection.json" beside "player.dat"): one JSON object with a
// "version" (1), the purchases, unlocked skins, coin gifts, the skin worn, the unlock bar and the
// journal of a coin change under way. The reader checks everything (known skins, each owned
// once, the worn one owned, numbers in range) and refuses the file with a reason otherwise; a
// file of another version is refused as unknown, never half read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/level/collection.h"

namespace game::CollectionFile {

inline constexpr int kVersion = 1;
inline constexpr std::string_view kName = "collection.json";
// Larger files are refused unread: a whole catalogue bought fits in a few kilobytes.
inline constexpr size_t kMaxSize = 64 * 1024;

std::string Encode(const Collection& c);
// False with `why` set when the bytes are not a valid collection of this version.
bool Decode(std::string_view bytes, Collection& out, std::string& why);

}  // namespace game::CollectionFile
