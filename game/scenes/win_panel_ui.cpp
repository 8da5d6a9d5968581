/*
 * Builds the end-of-level overlay in a single pass and hands the parts that move or change to the
 * WinPanel component on its root. Picture and Label make the images and texts; Title, StarSlot and
 * CreateWinPanel combine them into a tree under the canvas. Colours and timings come from the
 * "ui.*" tuning values, while positions and sizes are written here. Nothing is animated in this
 * code: it sets starting states, curves and durations, and wires the collect button to the panel.
 */
#include "game/scenes/win_panel_ui.h"

#include <cmath>
#include <memory>
#include <string>

#include "game/presentation/game_sprites.h"
#include "game/presentation/win_panel.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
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

// The "ui.*" tuning values.
const TuningValues::Ui& Ui() { return Tuning().ui; }
// Shared by the flying coin and the counter's coin picture, so a coin arrives at the same size as
// the one it flies to.
constexpr float kCoinSize = 92.f;

// Pictures ignore touches unless `catches` is set, so decoration can't take a press meant for the
// button.
eng::Image* Picture(eng::Scene& s, const char* name, eng::Transform* parent,
                    std::shared_ptr<eng::Texture2D> sprite, Color color, Vec2 size,
                    Vec2 at = Vec2(0.f), bool catches = false) {
  eng::RectTransform* rt = eng::CreateUiObject(s, name, parent, size);
  rt->SetAnchoredPosition(at);
  auto* img = rt->gameObject().AddComponent<eng::Image>(std::move(sprite), color);
  img->raycastTarget = catches;
  return img;
}

// A box height of 0 means 1.4 times the font size: size 70 gives a box 98 high. Labels never catch
// touches, so a press on the word COLLECT reaches the button's image under it.
eng::Text* Label(eng::Scene& s, const char* name, eng::Transform* parent, const std::string& text,
                 float size, Color color, Vec2 at, Vec2 box = Vec2(900.f, 0.f)) {
  eng::RectTransform* rt =
      eng::CreateUiObject(s, name, parent, Vec2(box.x, box.y > 0.f ? box.y : size * 1.4f));
  rt->SetAnchoredPosition(at);
  auto* t = rt->gameObject().AddComponent<eng::Text>(text, size, color);
  t->raycastTarget = false;
  return t;
}

// A word with a soft drop shadow.
void Title(eng::Scene& s, eng::Transform* parent, const std::string& text, float size, Vec2 at) {
  Label(s, "Shadow", parent, text, size, Ui().titleShadowColor, at + Vec2(5.f, -7.f));
  Label(s, "Title", parent, text, size, Color(1.f), at);
}

// An empty star: the outline of the star sprite, a band about a tenth of its size wide, so a slot
// without its gold star reads as not earned.
std::shared_ptr<eng::Texture2D> HollowStar(int size) {
  const auto full = eng::Sprites::Star(size);
  auto out = std::make_shared<eng::Texture2D>(size, size, Color(1.f, 1.f, 1.f, 0.f));
  // For size 256 the centre is 127.5, between two pixels. The factor of about 1.35 looks outwards,
  // which shrinks the sampled star to 0.74: x = 200 reads from column 225.
  const float c = 0.5f * static_cast<float>(size - 1), inner = 1.f / 0.74f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float a = full->GetPixel(x, y).a;
      // Pixels outside the star keep the transparent white the texture was filled with.
      if (a <= 0.f) continue;
      // The same star shrunk about the centre covers the middle.
      const int ix = static_cast<int>(std::lround(c + (static_cast<float>(x) - c) * inner));
      const int iy = static_cast<int>(std::lround(c + (static_cast<float>(y) - c) * inner));
      const float hole = full->GetPixel(ix, iy).a;
      // Deep inside the star both samples are 1 and the alpha becomes 0; near the rim the shrunken
      // star has ended, so the hole is 0 and the full alpha stays.
      out->SetPixel(x, y, Color(1.f, 1.f, 1.f, a * (1.f - hole)));
    }
  return out;
}

// The burst and the star are children of the socket, so they share its tilt. Create the burst
// first: the panel's layout counts on child 0 being the burst and child 1 the star.
eng::Transform* StarSlot(eng::Scene& s, eng::Transform* parent, Vec2 at, float size, float tilt) {
  // Computed pixel by pixel on the first call only, then shared by every slot.
  static const auto hollow = HollowStar(256);
  const auto star = eng::Sprites::Star(256);
  eng::Image* socket = Picture(s, "StarSlot", parent, hollow, Ui().socketColor, Vec2(size), at);
  socket->transform().SetLocalEulerAngles(Vec3(0.f, 0.f, tilt));
  eng::Transform* slot = &socket->transform();
  eng::Image* burst = Picture(s, "Burst", slot, eng::Sprites::Burst(256, 12), Ui().starBurstColor,
                              Vec2(size * 1.3f));
  // Zero scale goes on the children, not on the slot, so the empty socket stays visible.
  burst->transform().SetLocalScale(Vec3(0.f));
  eng::Image* gold = Picture(s, "Star", slot, star, Ui().goldColor, Vec2(size * 0.96f));
  gold->transform().SetLocalScale(Vec3(0.f));
  return slot;
}

// Ease of a star's grow: past full size, then settling.
eng::AnimationCurve StarCurve() {
  // Peaks at 1.22 after 65% of the time and ends at exactly 1, so the star comes to rest at its
  // own size.
  return eng::AnimationCurve(
      {{0.f, 0.f, 0.f, 3.f}, {0.65f, 1.22f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
}

// Ease of the button's tilt: there and half back twice, ending tilted.
eng::AnimationCurve ButtonCurve() {
  return eng::AnimationCurve({{0.f, 0.f}, {0.3f, 1.f}, {0.55f, 0.35f}, {0.8f, 1.f}, {1.f, 1.f}});
}

}  // namespace

// Made without a parent, and deaf to touches so that coins in flight don't block what lies under
// them.
eng::GameObject* CoinTemplate(eng::Scene& scene) {
  eng::RectTransform* rt = eng::CreateUiObject(scene, "Coin", nullptr, Vec2(kCoinSize));
  rt->gameObject().AddComponent<eng::Image>(GameSprites::Coin(128))->raycastTarget = false;
  return &rt->gameObject();
}

WinPanel* CreateWinPanel(eng::Scene& scene, eng::Transform& canvas) {
  // Stays open until the function returns, so the components wake only after the panel's fields
  // are filled in and the root is switched off.
  eng::Scene::BuildScope build(scene);
  eng::RectTransform* root = eng::CreateUiObject(scene, "WinPanel", &canvas, Vec2(0.f));
  // Anchors at opposite corners with a zero size delta stretch the root over the whole canvas,
  // whatever its size.
  root->SetAnchors(Vec2(0.f), Vec2(1.f));
  root->SetSizeDelta(Vec2(0.f));
  // The backdrop catches every touch, so nothing behind the panel reacts.
  root->gameObject().AddComponent<eng::Image>(nullptr, Ui().dimColor);
  eng::Transform* r = &root->transform();
  auto* panel = root->gameObject().AddComponent<WinPanel>();

  eng::Image* card = Picture(scene, "Card", r, eng::Sprites::RoundedRect(256, 256, 44),
                             Ui().cardColor, Vec2(920.f, 1060.f), Vec2(0.f, 40.f));
  eng::Transform* c = &card->transform();
  // The card is 1060 high, so 530 above its centre puts the ribbon's middle on the card's top
  // edge.
  eng::Image* ribbon = Picture(scene, "Ribbon", c, eng::Sprites::RoundedRect(256, 64, 32),
                               Ui().ribbonColor, Vec2(820.f, 170.f), Vec2(0.f, 530.f));
  Title(scene, &ribbon->transform(), "WELL DONE!", 96.f, Vec2(0.f, 4.f));

  // Left to right: the middle star is larger and higher, and the outer two lean by mirrored
  // angles.
  panel->stars = {
      StarSlot(scene, c, Vec2(-265.f, 215.f), 230.f, 12.f),
      StarSlot(scene, c, Vec2(0.f, 275.f), 300.f, 0.f),
      StarSlot(scene, c, Vec2(265.f, 215.f), 230.f, -12.f),
  };
  panel->starScaleTime = Ui().starGrowSeconds;
  panel->betweenStarsTime = Ui().betweenStarsSeconds;
  panel->starCurve = StarCurve();

  panel->ratingText =
      Label(scene, "SmoothText", c, "SILKY SMOOTH", 70.f, Ui().inkColor, Vec2(0.f, 10.f));
  // Ordered from worst to best; the label starts out with the last one.
  panel->ratingWords = {"A LITTLE PRICKLY", "NICE AND SMOOTH", "SILKY SMOOTH"};
  eng::Image* reward = Picture(scene, "RewardCoin", c, GameSprites::Coin(128), Color(1.f),
                               Vec2(120.f), Vec2(-95.f, -135.f));
  eng::Text* plus = Label(scene, "RewardText", c, "+100", 96.f, Ui().inkColor, Vec2(100.f, -135.f),
                          Vec2(260.f, 130.f));
  // The box is 260 wide around x = 100, so its left edge is at -30, just right of the coin's edge
  // at -35. Left alignment keeps the amount beside the coin however many digits it has.
  plus->alignment = eng::TextAnchor::MiddleLeft;

  // The only picture here that catches touches, which the Button added to it needs.
  eng::Image* btn = Picture(scene, "Collect", c, eng::Sprites::RoundedRect(256, 72, 36),
                            Ui().collectColor, Vec2(620.f, 180.f), Vec2(0.f, -370.f), true);
  Label(scene, "Label", &btn->transform(), "COLLECT", 84.f, Color(1.f), Vec2(0.f, 4.f));
  auto* button = btn->gameObject().AddComponent<eng::Button>();
  button->onClick.Add(panel, &WinPanel::PopCoins);
  btn->transform().SetLocalScale(Vec3(0.f));
  panel->collect = &btn->transform();
  panel->buttonAppearTime = Ui().collectAppearSeconds;
  panel->buttonCurve = ButtonCurve();

  // The panel's own balance, where the main screen shows it.
  const Vec2 topRight(1.f, 1.f);
  eng::Image* coin = Picture(scene, "CoinsImage", r, GameSprites::Coin(128), Color(1.f),
                             Vec2(kCoinSize), Vec2(-290.f, -100.f));
  coin->rectTransform().SetAnchors(topRight, topRight);
  // Anchored positions are measured from the anchors, so the offset is set after these move to the
  // corner: 290 to the left and 100 down.
  coin->rectTransform().SetAnchoredPosition(Vec2(-290.f, -100.f));
  eng::Text* coins =
      Label(scene, "CoinsText", r, "0", 72.f, Ui().inkColor, Vec2(0.f), Vec2(170.f, 100.f));
  coins->rectTransform().SetAnchors(topRight, topRight);
  coins->rectTransform().SetAnchoredPosition(Vec2(-155.f, -100.f));
  // The text box starts at -240, beside the coin's right edge at -244, so the balance grows away
  // from the coin.
  coins->alignment = eng::TextAnchor::MiddleLeft;

  panel->coinPrefab = CoinTemplate;
  // Coins fly from the reward on the card to the counter in the corner.
  panel->coinStart = &reward->transform();
  panel->coinTarget = &coin->transform();
  panel->coinsText = coins;
  // Shown only while the game waits long for a save to reach the disk.
  eng::Text* saving =
      Label(scene, "SavingText", r, "Saving...", 48.f, Ui().inkColor, Vec2(0.f), Vec2(300.f, 70.f));
  saving->rectTransform().SetAnchors(topRight, topRight);
  saving->rectTransform().SetAnchoredPosition(Vec2(-155.f, -170.f));
  // Has its own switch, so activating the root doesn't reveal it; the panel keeps the object to
  // turn it on.
  saving->gameObject().SetActive(false);
  panel->savingText = &saving->gameObject();
  root->gameObject().SetActive(false);
  return panel;
}

}  // namespace game
