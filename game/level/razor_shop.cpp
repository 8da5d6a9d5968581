/*
 * Turns touches on the shop's cards into purchases or skin changes and shows the result. Ownership
 * and the worn skin are asked of the store each time, so Refresh redraws the cards from its
 * answers after Open and after each handled Press. Card position, catalogue index and store index
 * are one and the same number. Start hides the panel, and presses are ignored until Open shows it.
 */
#include "game/level/razor_shop.h"

#include <string>

#include "game/level/collection_store.h"
#include "game/level/razor_catalogue.h"
#include "game/level/save_data.h"
#include "game/presentation/sound_board.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

int32_t RazorShop::Coins() const { return (progress ? progress->data : SaveData::data()).coins; }

void RazorShop::Start() {
  const bool open = store && store->ShopOpen();
  if (eng::Button* b = openButton.get()) b->gameObject().SetActive(open);
  if (eng::GameObject* p = panel.get()) p->SetActive(false);
  // The collection is loaded with the progress, as the scene's first object wakes.
  if (store && store->ChosenIndex() != RazorCatalogue::kClassic)
    SkinWorn.Raise(store->ChosenIndex());
}

bool RazorShop::IsOpen() const {
  const eng::GameObject* p = panel.get();
  return p && p->activeSelf();
}

void RazorShop::Open() {
  if (!store || !store->ShopOpen()) return;
  SoundBoard::Play(Cue::Click);
  if (eng::GameObject* p = panel.get()) p->SetActive(true);
  Refresh();
}

// Closed goes out after the panel is hidden, so a listener that asks IsOpen gets the new state.
void RazorShop::Close() {
  SoundBoard::Play(Cue::Click);
  if (eng::GameObject* p = panel.get()) p->SetActive(false);
  Closed.Raise();
}

void RazorShop::HideOpenButton() {
  if (eng::Button* b = openButton.get()) b->gameObject().SetActive(false);
  if (eng::GameObject* p = panel.get()) p->SetActive(false);
}

void RazorShop::Press(int index) {
  if (!store || !IsOpen()) return;
  if (store->Owns(index)) {
    // A refused choice stays silent and raises nothing, so the razor keeps its look.
    if (store->Choose(index)) {
      SoundBoard::Play(Cue::Click);
      SkinWorn.Raise(index);
    }
  } else if (store->Buy(index) == CollectionStore::BuyResult::Bought) {
    SoundBoard::Play(Cue::Coin);
    Bought.Raise(index);
    SkinWorn.Raise(index);
  } else {
    SoundBoard::Play(Cue::Click, 0.6f, 0.6f);  // a low click: not this one
  }
  Refresh();
}

// With 700 coins and just the classic owned, 300, 450 and 600 are affordable and index 1 (300)
// wins; on equal prices the lower index stays.
int RazorShop::CheapestAffordable() const {
  if (!store || !store->ShopOpen()) return -1;
  const auto skins = RazorCatalogue::Skins();
  int best = -1;
  for (size_t i = 0; i < skins.size(); ++i) {
    if (store->Owns(static_cast<int>(i)) || skins[i].price > Coins()) continue;
    if (best < 0 || skins[i].price < skins[static_cast<size_t>(best)].price)
      best = static_cast<int>(i);
  }
  return best;
}

void RazorShop::Refresh() {
  if (!store) return;
  if (eng::Text* t = coinsText.get()) t->text = std::to_string(Coins());
  const auto skins = RazorCatalogue::Skins();
  const int worn = store->ChosenIndex();
  // Stops at the shorter list, so a scene with fewer cards than skins stays within both.
  for (size_t i = 0; i < cards.size() && i < skins.size(); ++i) {
    const Card& card = cards[i];
    const int index = static_cast<int>(i);
    const bool owned = store->Owns(index);
    if (eng::Text* t = card.status.get()) {
      t->text = index == worn ? "WEARING" : owned ? "WEAR" : std::to_string(skins[i].price);
      // Ownership is tested first, so an owned skin is not greyed when its price exceeds the
      // balance.
      t->color = owned || skins[i].price <= Coins() ? priceColor : tooDearColor;
      // A price sits right of its coin; a word stands in the middle.
      t->rectTransform().SetAnchoredPosition(eng::Vec2(owned ? 0.f : statusOffset, -102.f));
    }
    if (eng::GameObject* c = card.coin.get()) c->SetActive(!owned);
    if (eng::Image* f = card.frame.get()) f->color = index == worn ? wornColor : cardColor;
  }
}

}  // namespace game
