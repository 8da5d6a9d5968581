/*
 * Builds the start screen's shop button and the shop panel, and fills a RazorShop with the parts
 * it works on. Each skin in the catalogue gets a card, coloured from the entry of RazorLooks() at
 * the same index, and RazorDrawing puts the razor together from simple shapes for the cards and
 * the button alike. Clicks reach the component as Open, Press with a card index, and Close. It
 * sits on an object of its own, so it stays active while both the button and the panel start
 * switched off.
 */
#include "game/scenes/shop_ui.h"

#include <memory>
#include <string>

#include "game/level/collection_store.h"
#include "game/level/razor_catalogue.h"
#include "game/level/razor_shop.h"
#include "game/presentation/game_sprites.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/ui_parts.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

namespace game {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

const TuningValues::Ui& Ui() { return Tuning().ui; }

// A razor seen from the side, in a skin's colours: head and foam on the left, the handle (with
// its pattern, if any) running right to the grip.
void RazorDrawing(eng::Scene& s, eng::Transform* parent, const RazorLook& look, Vec2 at,
                  float scale) {
  // An object without size that only carries place and scale, so the parts below can use full-size
  // coordinates. At a scale of 0.3, the 250 long handle comes out 75 long.
  eng::RectTransform* root = eng::CreateUiObject(s, "Razor", parent, Vec2(0.f));
  root->SetAnchoredPosition(at);
  root->transform().SetLocalScale(Vec3(scale, scale, 1.f));
  eng::Transform* r = &root->transform();
  const auto rounded = eng::Sprites::RoundedRect(128, 32, 15);
  if (look.handlePattern) {
    // The pattern's rings run along the texture's height: stood on end, turned along the handle.
    eng::Image* h = UiPicture(s, "Handle", r, look.handlePattern, look.handle, Vec2(36.f, 250.f),
                              Vec2(30.f, 0.f));
    // The picture is 36 wide and 250 high; the quarter turn gives it the same 250 by 36 outline as
    // the plain handle.
    h->transform().SetLocalEulerAngles(Vec3(0.f, 0.f, 90.f));
  } else {
    UiPicture(s, "Handle", r, rounded, look.handle, Vec2(250.f, 36.f), Vec2(30.f, 0.f));
  }
  UiPicture(s, "Grip", r, rounded, look.grip, Vec2(80.f, 46.f), Vec2(150.f, 0.f));
  UiPicture(s, "Neck", r, rounded, look.grip, Vec2(40.f, 26.f), Vec2(-110.f, 0.f));
  // The foam reaches from -211 to -133 and the head from -162 to -118, so the foam shows as a
  // bulge on the head's left side.
  UiPicture(s, "Foam", r, eng::Sprites::Circle(128), look.foam, Vec2(78.f, 130.f),
            Vec2(-172.f, 0.f));
  UiPicture(s, "Head", r, eng::Sprites::RoundedRect(32, 128, 12), look.head, Vec2(44.f, 150.f),
            Vec2(-140.f, 0.f));
  UiPicture(s, "Strip", r, eng::Sprites::RoundedRect(16, 128, 6), look.strip, Vec2(14.f, 130.f),
            Vec2(-126.f, 0.f));
}

}  // namespace

RazorShop* CreateRazorShop(eng::Scene& scene, eng::Transform& canvas, CollectionStore& store) {
  eng::Scene::BuildScope build(scene);
  const Color ink = Ui().inkColor;
  const auto skins = RazorCatalogue::Skins();
  const auto& looks = RazorLooks();

  eng::GameObject* go = scene.CreateObject("RazorShop");
  auto* shop = go->AddComponent<RazorShop>();
  // Kept as a pointer, so the store must outlive the shop.
  shop->store = &store;
  shop->cardColor = Color(1.f, 1.f, 1.f, 1.f);
  shop->wornColor = Color(1.f, 0.86f, 0.42f, 1.f);
  shop->priceColor = ink;
  // The price colour at 45% opacity, so a price out of reach looks faded, not different in hue.
  shop->tooDearColor = Color(ink.r, ink.g, ink.b, 0.45f);

  // The start screen's button: round, a small razor on it, "SHOP" under it.
  const Vec2 topRight(1.f, 1.f);
  eng::RectTransform* open = eng::CreateUiObject(scene, "ShopButton", &canvas, Vec2(150.f));
  open->SetAnchors(topRight, topRight);
  // Measured from the canvas's top-right corner: 120 to the left and 250 down.
  open->SetAnchoredPosition(Vec2(-120.f, -250.f));
  open->gameObject().AddComponent<eng::Image>(eng::Sprites::Circle(128), Ui().buttonColor);
  auto* openBtn = open->gameObject().AddComponent<eng::Button>();
  // A white disc of 126 on the coloured one of 150 leaves a ring 12 wide.
  UiPicture(scene, "Face", &open->transform(), eng::Sprites::Circle(128), Color(1.f), Vec2(126.f),
            Vec2(0.f));
  RazorDrawing(scene, &open->transform(), looks[RazorCatalogue::kClassic], Vec2(10.f, 0.f), 0.3f);
  eng::Text* word = UiLabel(scene, "Label", &open->transform(), "SHOP", 46.f, ink,
                            Vec2(0.f, -112.f), Vec2(220.f, 64.f));
  // The outline is a fraction of the text size: a setting of 0.1 would give 4.6 here. A new text
  // size has to be changed in both places.
  word->outlineWidth = 46.f * Ui().outlineWidth;
  word->outlineColor = Ui().outlineColor;
  openBtn->onClick.Add(shop, &RazorShop::Open);
  open->gameObject().SetActive(false);
  shop->openButton = openBtn;

  // The shop: a backdrop over everything of the start screen.
  eng::RectTransform* root = eng::CreateUiObject(scene, "Shop", &canvas, Vec2(0.f));
  root->SetAnchors(Vec2(0.f), Vec2(1.f));
  root->SetSizeDelta(Vec2(0.f));
  root->gameObject().AddComponent<eng::Image>(nullptr, Ui().dimColor);
  eng::Transform* r = &root->transform();
  eng::Image* card = UiPicture(scene, "Card", r, eng::Sprites::RoundedRect(256, 256, 44),
                               Ui().cardColor, Vec2(1000.f, 1640.f), Vec2(0.f, -10.f));
  eng::Transform* c = &card->transform();
  // The card's top edge is at 820 and the ribbon spans 725 to 875, so it sticks out 55 above the
  // card.
  eng::Image* ribbon = UiPicture(scene, "Ribbon", c, eng::Sprites::RoundedRect(256, 64, 32),
                                 Ui().ribbonColor, Vec2(760.f, 150.f), Vec2(0.f, 800.f));
  UiLabel(scene, "Shadow", &ribbon->transform(), "RAZOR SHOP", 84.f, Ui().titleShadowColor,
          Vec2(5.f, -3.f), Vec2(760.f, 120.f));
  UiLabel(scene, "Title", &ribbon->transform(), "RAZOR SHOP", 84.f, Color(1.f), Vec2(0.f, 4.f),
          Vec2(760.f, 120.f));
  UiPicture(scene, "CoinsImage", c, GameSprites::Coin(128), Color(1.f), Vec2(76.f),
            Vec2(-60.f, 660.f));
  // The box starts at -20, just right of the coin's edge at -22. With the text aligned left, the
  // balance stays beside the coin however many digits it has. The "0" is only a starting text.
  eng::Text* coins =
      UiLabel(scene, "CoinsText", c, "0", 64.f, ink, Vec2(90.f, 660.f), Vec2(220.f, 90.f));
  coins->alignment = eng::TextAnchor::MiddleLeft;
  shop->coinsText = coins;

  // Two columns of cards, the catalogue in reading order.
  const Vec2 cardSize(450.f, 300.f);
  // The index ties together the skin, its look and its card, so RazorLooks() must have an entry
  // for each skin, in the catalogue's order.
  for (size_t i = 0; i < skins.size(); ++i) {
    const float x = (i % 2 == 0) ? -240.f : 240.f;
    // Two cards share a row, and rows are 315 apart for cards 300 high. Card 3 is in the right
    // column of the second row, at 240, 125. The fourth row ends at -655 and the done button
    // begins at -660, so eight skins fill the space; more need a new layout.
    const float y = 440.f - static_cast<float>(i / 2) * 315.f;
    eng::Image* frame = UiPicture(scene, "SkinCard", c, eng::Sprites::RoundedRect(128, 96, 24),
                                  shop->cardColor, cardSize, Vec2(x, y), true);
    auto* btn = frame->gameObject().AddComponent<eng::Button>();
    eng::Transform* f = &frame->transform();
    UiPicture(scene, "Well", f, eng::Sprites::RoundedRect(128, 64, 20),
              Color(0.9f, 0.93f, 0.97f, 1.f), Vec2(410.f, 130.f), Vec2(0.f, 70.f));
    // The drawing spans -211 to 190, about 401 wide with its middle 10 to the left. At 0.95 it is
    // about 381 wide, which fits the well's 410, and the shift of 12 brings it close to the
    // centre.
    RazorDrawing(scene, f, looks[i], Vec2(12.f, 70.f), 0.95f);
    UiLabel(scene, "Name", f, std::string(skins[i].name), 48.f, ink, Vec2(0.f, -34.f),
            Vec2(420.f, 64.f));
    eng::Text* status =
        UiLabel(scene, "Status", f, "", 52.f, ink, Vec2(22.f, -102.f), Vec2(300.f, 70.f));
    // The status text starts empty, and the coin is an object apart from it, so the coin can be
    // hidden while the text stays.
    eng::Image* coin = UiPicture(scene, "Coin", f, GameSprites::Coin(128), Color(1.f), Vec2(56.f),
                                 Vec2(-78.f, -102.f));
    const int index = static_cast<int>(i);
    eng::Ref<RazorShop> ref = shop;
    // Holds a Ref, so a click after the shop is gone does nothing, and copies the index because
    // `i` moves on.
    btn->onClick.Add(shop, [ref, index] {
      if (RazorShop* s = ref.get()) s->Press(index);
    });
    // Added in loop order, so a card's place in this list equals the index its button passes to
    // Press.
    shop->cards.push_back({btn, status, frame, &coin->gameObject()});
  }

  eng::Button* doneBtn = UiDoneButton(scene, c, Ui().collectColor, Vec2(0.f, -735.f));
  doneBtn->onClick.Add(shop, &RazorShop::Close);
  shop->closeButton = doneBtn;
  shop->panel = &root->gameObject();
  // Done after everything is built; the cards and the done button are hidden with their root.
  root->gameObject().SetActive(false);
  return shop;
}

}  // namespace game
