/*
 * Builds the cog button and the settings panel, and hands the parts that change at run time to a
 * SettingsPanel. That component sits on an object of its own, outside the panel, so hiding the
 * panel does not switch it off. Clicks reach it as Open, Flip with a row index, and Close.
 */
#include "game/scenes/settings_ui.h"

#include <memory>
#include <string>

#include "game/presentation/settings_panel.h"
#include "game/scenes/ui_parts.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

namespace game {

namespace {

using eng::Color;
using eng::Vec2;

const TuningValues::Ui& Ui() { return Tuning().ui; }

}  // namespace

SettingsPanel* CreateSettingsPanel(eng::Scene& scene, eng::Transform& canvas,
                                   eng::Transform* buttonRow) {
  eng::Scene::BuildScope build(scene);
  const Color ink = Ui().inkColor;
  eng::GameObject* go = scene.CreateObject("SettingsPanel");
  auto* settings = go->AddComponent<SettingsPanel>();
  settings->onColor = Ui().collectColor;
  // Off is the ink colour at 35% opacity, so a switched-off pill looks faded beside the full on
  // colour.
  settings->offColor = Color(ink.r, ink.g, ink.b, 0.35f);

  // The cog, styled as the sound switches beside it (a button grows to the minimum touch size by
  // itself; the row spaces it).
  const Vec2 topLeft(0.f, 1.f);
  eng::RectTransform* open =
      eng::CreateUiObject(scene, "SettingsButton", buttonRow ? buttonRow : &canvas, Vec2(104.f));
  // In a row the cog leaves its place to the row. Without one it is pinned to the canvas's
  // top-left corner, 360 to the right and 100 down.
  if (!buttonRow) {
    open->SetAnchors(topLeft, topLeft);
    open->SetAnchoredPosition(Vec2(360.f, -100.f));
  }
  open->gameObject().AddComponent<eng::Image>(eng::Sprites::Circle(128),
                                              Color(ink.r, ink.g, ink.b, Ui().toggleAlpha));
  auto* openBtn = open->gameObject().AddComponent<eng::Button>();
  UiPicture(scene, "Cog", &open->transform(), eng::Sprites::Star(128, 8, 0.72f), Color(1.f),
            Vec2(70.f), Vec2(0.f));
  UiPicture(scene, "Hub", &open->transform(), eng::Sprites::Circle(64),
            Color(ink.r, ink.g, ink.b, 1.f), Vec2(26.f), Vec2(0.f));
  openBtn->onClick.Add(settings, &SettingsPanel::Open);
  settings->openButton = openBtn;

  eng::RectTransform* root = eng::CreateUiObject(scene, "Settings", &canvas, Vec2(0.f));
  // Anchors in opposite corners with a size delta of zero stretch the backdrop over the whole
  // canvas, whatever its size.
  root->SetAnchors(Vec2(0.f), Vec2(1.f));
  root->SetSizeDelta(Vec2(0.f));
  root->gameObject().AddComponent<eng::Image>(nullptr, Ui().dimColor);
  eng::Transform* r = &root->transform();
  eng::Image* card = UiPicture(scene, "Card", r, eng::Sprites::RoundedRect(256, 256, 44),
                               Ui().cardColor, Vec2(920.f, 1180.f), Vec2(0.f, 0.f));
  eng::Transform* c = &card->transform();
  // The card is 1180 high, so 590 is its top edge and the ribbon sits half above it.
  eng::Image* ribbon = UiPicture(scene, "Ribbon", c, eng::Sprites::RoundedRect(256, 64, 32),
                                 Ui().ribbonColor, Vec2(760.f, 150.f), Vec2(0.f, 590.f));
  // The same word twice: the shadow lies 5 to the right of the title and 7 below it (-3 against
  // 4).
  UiLabel(scene, "Shadow", &ribbon->transform(), "SETTINGS", 84.f, Ui().titleShadowColor,
          Vec2(5.f, -3.f), Vec2(760.f, 120.f));
  UiLabel(scene, "Title", &ribbon->transform(), "SETTINGS", 84.f, Color(1.f), Vec2(0.f, 4.f),
          Vec2(760.f, 120.f));

  // The order here sets both the order on the card and the index given to Flip.
  const struct {
    SettingsPanel::Switch what;
    const char* name;
  } rows[] = {
      {SettingsPanel::Switch::Sound, "SOUND"},
      {SettingsPanel::Switch::Music, "MUSIC"},
      {SettingsPanel::Switch::Haptics, "VIBRATION"},
      {SettingsPanel::Switch::ReducedMotion, "REDUCED MOTION"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Rows step down by 190 from 380: 380, 190, 0 and -190.
    const float y = 380.f - static_cast<float>(i) * 190.f;
    // The name's box runs from -400 to 120 and the pill from 150 to 390, so the two stay 30 apart
    // on a card that reaches 460 to each side.
    eng::Text* name =
        UiLabel(scene, "Name", c, rows[i].name, 56.f, ink, Vec2(-140.f, y), Vec2(520.f, 90.f));
    name->alignment = eng::TextAnchor::MiddleLeft;
    // Each pill is built in its "ON" look whatever the setting is; the row entry below gives the
    // panel the pill and its text. The last argument lets the pill take touches, which its button
    // needs.
    eng::Image* pill = UiPicture(scene, "Switch", c, eng::Sprites::RoundedRect(128, 64, 32),
                                 settings->onColor, Vec2(240.f, 140.f), Vec2(270.f, y), true);
    auto* btn = pill->gameObject().AddComponent<eng::Button>();
    eng::Text* state = UiLabel(scene, "State", &pill->transform(), "ON", 60.f, Color(1.f),
                               Vec2(0.f, 3.f), Vec2(240.f, 100.f));
    const int index = static_cast<int>(i);
    eng::Ref<SettingsPanel> ref = settings;
    // The handler holds a Ref and checks it, so a click after the panel is gone does nothing. The
    // index is copied, as `i` moves on.
    btn->onClick.Add(settings, [ref, index] {
      if (SettingsPanel* p = ref.get()) p->Flip(index);
    });
    settings->rows.push_back({rows[i].what, btn, state, pill});
  }

  eng::Button* doneBtn = UiDoneButton(scene, c, Ui().buttonColor, Vec2(0.f, -440.f));
  doneBtn->onClick.Add(settings, &SettingsPanel::Close);
  settings->closeButton = doneBtn;
  settings->panel = &root->gameObject();
  // Switching off the root hides the card and all its rows with it; the cog hangs elsewhere and
  // stays visible.
  root->gameObject().SetActive(false);
  return settings;
}

}  // namespace game
