// RazorShop: the razor shop over the start screen. Its open button shows from the shop's first
// day; the shop lists every razor skin of the catalogue as a card (its look, name and price, or
// "WEAR" / "WEARING" once owned). A touch on a card buys that skin and wears it, or wears an
// owned one; the rules and the files are the CollectionStore's. SkinWorn tells the scene which
// look to put on the razor, Bought that coins were spent, Closed that the balance shown on the
// start screen may be out of date. Depends on CollectionStore, RazorCatalogue and platform/ui.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace game {

class CollectionStore;
class PlayerProgress;

class RazorShop : public eng::Component {
 public:
  struct Card {
    eng::Ref<eng::Button> button;
    eng::Ref<eng::Text> status;      // the price, "WEAR" or "WEARING"
    eng::Ref<eng::Image> frame;      // tinted by the card's state
    eng::Ref<eng::GameObject> coin;  // the coin beside a price
  };
  // Scene values.
  eng::Ref<eng::GameObject> panel;   // the shop itself, inactive until opened
  eng::Ref<eng::Button> openButton;  // on the start screen
  eng::Ref<eng::Button> closeButton;
  eng::Ref<eng::Text> coinsText;  // the balance on the shop
  std::vector<Card> cards;        // one per catalogue skin, in its order
  eng::Color cardColor{1.f}, wornColor{1.f}, priceColor{0.f, 0.f, 0.f, 1.f},
      tooDearColor{0.5f, 0.5f, 0.5f, 1.f};
  float statusOffset = 22.f;           // the status line's x when it is a price beside its coin
  CollectionStore* store = nullptr;    // set by the scene builder
  PlayerProgress* progress = nullptr;  // the balance shown (null: the progress in use)

  eng::Event<int> SkinWorn;  // catalogue index; also at Start for a skin other than the classic
  eng::Event<int> Bought;    // catalogue index
  eng::Event<> Closed;

  void Open();
  void Close();
  // A touch on the card of catalogue `index`.
  void Press(int index);
  // The start screen goes away: so does the open button.
  void HideOpenButton();

  bool IsOpen() const;
  // The cheapest skin not owned that the balance pays for, or -1 (none, or the shop is shut).
  int CheapestAffordable() const;

 protected:
  void Start() override;

 private:
  void Refresh();
  int32_t Coins() const;
};

}  // namespace game
