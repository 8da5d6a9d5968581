/*
 * Holds the skin table, whose positions serve as the skin indices, with lookup by id and the
 * rising unlock goal.
 */
#include "game/level/razor_catalogue.h"

#include <algorithm>
#include <array>

namespace game::RazorCatalogue {

namespace {
constexpr std::array<RazorSkinEntry, 8> kSkins = {{
    {"classic", "CLASSIC", 0},
    {"mint", "MINT", 300},
    {"sunset", "SUNSET", 450},
    {"ocean", "OCEAN", 600},
    {"zebra", "ZEBRA", 800},
    {"bubblegum", "BUBBLEGUM", 1000},
    {"gold", "GOLD", 1300},
    {"galaxy", "GALAXY", 1600},
}};
}  // namespace

std::span<const RazorSkinEntry> Skins() { return kSkins; }

int Find(std::string_view id) {
  for (size_t i = 0; i < kSkins.size(); ++i)
    if (kSkins[i].id == id) return static_cast<int>(i);
  return -1;
}

// A negative `given` counts as 0; 0 gives 6, 2 gives 12, 8 reaches 30 and the cap holds from
// there.
int32_t UnlockGoal(int32_t given) { return std::min<int32_t>(6 + 3 * std::max(given, 0), 30); }

}  // namespace game::RazorCatalogue
