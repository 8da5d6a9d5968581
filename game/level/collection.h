// Collection: what the player has beyond the progress record: the razor skins bought (with the
// price paid) and unlocked, the one worn, the unlock bar's stars and the coin gifts. The coin
// balance itself stays in the progress record (player.dat); the purchases and gifts here account
// for every coin that left or joined it outside the win rewards. A change of the balance that is
// under way is journaled in `pending` until both files hold it (CollectionStore).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct Collection {
  struct Purchase {
    std::string skin;
    int32_t price = 0;
    int32_t day = 0;  // the level number the skin was bought on
    bool operator==(const Purchase&) const = default;
  };
  struct Gift {
    int32_t coins = 0;
    int32_t day = 0;
    bool operator==(const Gift&) const = default;
  };
  // A change of the coin balance being written: the balance was `coinsBefore` on `day` and
  // becomes coinsBefore + delta. Either a purchase of `skin` (delta = -price) or a coin gift.
  struct Pending {
    enum class Kind { Buy, Gift } kind = Kind::Buy;
    std::string skin;  // Buy only
    int32_t delta = 0;
    int32_t day = 0;
    int32_t coinsBefore = 0;
    bool operator==(const Pending&) const = default;
  };

  std::vector<Purchase> purchases;
  std::vector<std::string> unlocked;  // skins given by a full unlock bar
  std::vector<Gift> gifts;
  std::string chosen = "classic";
  int32_t unlockStars = 0;  // stars toward the next unlock
  int32_t unlocksGiven = 0;
  int32_t ratedDay = -1;  // the last won level whose stars were counted
  std::optional<Pending> pending;

  // The classic razor, the purchases and the unlocked skins.
  bool Owns(std::string_view skin) const;
  // Coins spent on purchases minus coins gifted.
  int64_t NetSpent() const;

  bool operator==(const Collection&) const = default;
};

}  // namespace game
