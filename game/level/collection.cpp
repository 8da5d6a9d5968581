/*
 * Answers ownership and coin totals by walking the record's lists on each call, so a newly
 * appended purchase, unlock or gift counts at once.
 */
#include "game/level/collection.h"

#include <algorithm>

#include "game/level/razor_catalogue.h"

namespace game {

bool Collection::Owns(std::string_view skin) const {
  if (skin == RazorCatalogue::Skins()[RazorCatalogue::kClassic].id) return true;
  if (std::any_of(purchases.begin(), purchases.end(),
                  [&](const Purchase& p) { return p.skin == skin; }))
    return true;
  return std::find(unlocked.begin(), unlocked.end(), skin) != unlocked.end();
}

// Goes negative when gifts outweigh purchases: 100 spent and 150 gifted gives -50.
int64_t Collection::NetSpent() const {
  int64_t spent = 0;
  for (const Purchase& p : purchases) spent += p.price;
  for (const Gift& g : gifts) spent -= g.coins;
  return spent;
}

}  // namespace game
