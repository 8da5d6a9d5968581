/*
 * Builds two progress displays out of plain UI objects and leaves both inactive, to be shown by
 * whoever holds the returned pointers. Both get their bar from Track, which nests a fill inside a
 * track and connects it to a ProgressBar. Colours come mostly from the UI tuning, while sizes and
 * places are fixed here.
 */
#include "game/scenes/progress_ui.h"

#include <memory>
#include <string>

#include "game/presentation/progress_bar.h"
#include "game/presentation/unlock_bar.h"
#include "game/scenes/ui_parts.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

namespace game {

namespace {

using eng::Color;
using eng::Vec2;

const TuningValues::Ui& Ui() { return Tuning().ui; }

// A track with a fill growing from its left edge, on the object `root` carries.
ProgressBar* Track(eng::Scene& s, eng::Transform* root, Vec2 at, Vec2 size, Color track,
                   Color fill) {
  const auto rounded = eng::Sprites::RoundedRect(128, 32, 15);
  eng::Image* back = UiPicture(s, "Track", root, rounded, track, size, at);
  eng::RectTransform* f = eng::CreateUiObject(s, "Fill", &back->transform(), Vec2(0.f, size.y));
  // Anchor and pivot both sit on the left edge, so widening the fill moves only its right end.
  // With a centred pivot, a fill 300 wide would stick out 150 to the left.
  f->SetAnchors(Vec2(0.f, 0.5f), Vec2(0.f, 0.5f));
  f->SetPivot(Vec2(0.f, 0.5f));
  f->SetAnchoredPosition(Vec2(0.f));
  f->gameObject().AddComponent<eng::Image>(rounded, fill)->raycastTarget = false;
  auto* bar = back->gameObject().AddComponent<ProgressBar>();
  bar->fill = f;
  // The fill starts at zero width, so the full length has to be handed over separately.
  bar->width = size.x;
  return bar;
}

}  // namespace

LevelBar CreateLevelBar(eng::Scene& scene, eng::Transform& canvas) {
  eng::Scene::BuildScope build(scene);
  const Vec2 top(0.5f, 1.f);
  eng::RectTransform* root = eng::CreateUiObject(scene, "LevelBar", &canvas, Vec2(860.f, 120.f));
  // Both anchors are at the top centre, so the -130 offset counts down from the canvas's top edge
  // whatever its height.
  root->SetAnchors(top, top);
  root->SetAnchoredPosition(Vec2(0.f, -130.f));
  eng::Transform* r = &root->transform();
  ProgressBar* bar =
      Track(scene, r, Vec2(0.f), Vec2(600.f, 44.f), Color(1.f, 1.f, 1.f, 0.75f), Ui().goldColor);
  const auto circle = eng::Sprites::Circle(128);
  eng::Text* numbers[2] = {nullptr, nullptr};
  // Side 0 is this level, side 1 the next. The smaller disc leaves a rim of 7 of the ring showing,
  // and the ring's inner edge at 311 clears the track's end at 300.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -370.f : 370.f;
    UiPicture(scene, "Ring", r, circle, Color(1.f), Vec2(118.f), Vec2(x, 0.f));
    UiPicture(scene, "Disc", r, circle, side == 0 ? Ui().buttonColor : Ui().socketColor,
              Vec2(104.f), Vec2(x, 0.f));
    numbers[side] =
        UiLabel(scene, "Number", r, "", 56.f, Color(1.f), Vec2(x, 2.f), Vec2(160.f, 80.f));
  }
  root->gameObject().SetActive(false);
  // The order must match LevelBar's fields; swapping the two numbers would still compile.
  return {bar, &root->gameObject(), numbers[0], numbers[1]};
}

UnlockBar* CreateUnlockBar(eng::Scene& scene, eng::Transform& panelRoot) {
  eng::Scene::BuildScope build(scene);
  eng::Image* card =
      UiPicture(scene, "UnlockCard", &panelRoot, eng::Sprites::RoundedRect(256, 96, 40),
                Ui().cardColor, Vec2(820.f, 230.f), Vec2(0.f, -640.f));
  eng::Transform* c = &card->transform();
  auto* unlock = card->gameObject().AddComponent<UnlockBar>();
  unlock->title = UiLabel(scene, "Title", c, "NEXT RAZOR", 56.f, Ui().inkColor, Vec2(0.f, 55.f),
                          Vec2(780.f, 80.f));
  // The track runs from -350 to 210 and the count's box ends at 400, inside the card's half width
  // of 410.
  unlock->bar =
      Track(scene, c, Vec2(-70.f, -45.f), Vec2(560.f, 48.f),
            Color(Ui().inkColor.r, Ui().inkColor.g, Ui().inkColor.b, 0.15f), Ui().goldColor);
  unlock->count = UiLabel(scene, "Count", c, "0 / 6", 50.f, Ui().inkColor, Vec2(300.f, -45.f),
                          Vec2(200.f, 70.f));
  // Hidden only once title, bar and count are all connected.
  card->gameObject().SetActive(false);
  return unlock;
}

}  // namespace game
