// The razor skins a player can own: each one's id (what the collection file stores), its name in
// the shop and its price in coins. Entry 0, the classic razor, is owned from the start and free.
// How a skin looks is scene data (game/scenes/razor_template); this is only what the shop's rules
// need. Also when the shop opens and how many stars each unlock takes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace game {

struct RazorSkinEntry {
  std::string_view id;
  std::string_view name;
  int32_t price = 0;  // coins; 0 for the classic razor
};

namespace RazorCatalogue {

// The classic razor first, then the rest from the cheapest up.
std::span<const RazorSkinEntry> Skins();
inline constexpr int kClassic = 0;
// The index of the skin with this id, or -1.
int Find(std::string_view id);

// Nothing can be bought or unlocked before the start of this day: the first three levels leave
// the files exactly as a game without a shop leaves them.
inline constexpr int32_t kFirstShopDay = 3;
// Stars the unlock bar needs for the unlock after `given` earlier ones: 6, 9, 12, ... up to 30.
int32_t UnlockGoal(int32_t given);
// What a full bar gives once every skin is owned.
inline constexpr int32_t kUnlockCoinGift = 150;

}  // namespace RazorCatalogue

}  // namespace game
