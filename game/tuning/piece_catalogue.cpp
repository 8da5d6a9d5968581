/*
 * Takes the catalogue's names from the tuning table's template keys, once, in table order, so that
 * a name's index is its slot.
 */
#include "game/tuning/piece_catalogue.h"

#include <string_view>

namespace game {

const std::vector<std::string>& PieceNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    constexpr std::string_view kPrefix = "pieces.", kLast = ".template";
    for (const TuningEntry& e : TuningTable()) {
      const std::string_view key = e.key;
      // The strict comparison refuses an empty name. "pieces.long.template" has 20 characters, so
      // the name starts at 7 and is 20 - 7 - 9 = 4 long: "long".
      if (key.size() > kPrefix.size() + kLast.size() && key.starts_with(kPrefix) &&
          key.ends_with(kLast))
        v.emplace_back(key.substr(kPrefix.size(), key.size() - kPrefix.size() - kLast.size()));
    }
    return v;
  }();
  return names;
}

int PieceSlot(const std::string& name) {
  const std::vector<std::string>& names = PieceNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::vector<int> PieceSlotsOpenOn(int day, const TuningValues& values) {
  std::vector<int> open;
  for (int i = 0; i < kPieceEntries; ++i) {
    const PieceTuning& p = values.pieces.entries[i];
    // A weight of 0 closes an entry on every day.
    if (p.firstDay <= day && p.weight > 0) open.push_back(i);
  }
  return open;
}

}  // namespace game
