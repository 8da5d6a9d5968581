/*
 * Builds the tutorial overlay under the given canvas and gives the Tutorial component pointers to
 * the three parts it works with: the trail, the hand and the swipe hint. Each of these starts at
 * zero scale, so it stays invisible until its scale is raised. The pictures, the pill and the
 * label all have their raycast target switched off, so the overlay doesn't take touches.
 */
#include "game/scenes/tutorial_ui.h"

#include <string>

#include "game/presentation/game_sprites.h"
#include "game/presentation/tutorial.h"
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
using eng::Vec3;

eng::Image* Picture(eng::Scene& s, const char* name, eng::Transform* parent,
                    std::shared_ptr<eng::Texture2D> sprite, Color color, Vec2 size,
                    Vec2 at = Vec2(0.f)) {
  eng::RectTransform* rt = eng::CreateUiObject(s, name, parent, size);
  rt->SetAnchoredPosition(at);
  auto* img = rt->gameObject().AddComponent<eng::Image>(std::move(sprite), color);
  img->raycastTarget = false;  // hints never catch the finger
  return img;
}

// An arrow head of two rounded bars, pointing up (or down).
void Chevron(eng::Scene& s, eng::Transform* parent, Vec2 at, bool up, Color color) {
  const auto bar = eng::Sprites::RoundedRect(64, 16, 8);
  for (int side = -1; side <= 1; side += 2) {
    eng::Image* img =
        Picture(s, "Chevron", parent, bar, color, Vec2(46.f, 13.f), at + Vec2(side * 14.f, 0.f));
    // For an up arrow the left bar turns +40 degrees and the right one -40, so they meet at the
    // top; down swaps the signs. A 46 long bar reaches about 17.6 sideways from its centre, more
    // than the 14 offset, so the two overlap at the tip.
    img->transform().SetLocalEulerAngles(Vec3(0.f, 0.f, (up ? -40.f : 40.f) * side));
  }
}

}  // namespace

Tutorial* CreateTutorial(eng::Scene& scene, eng::Transform& canvas) {
  eng::Scene::BuildScope build(scene);
  eng::RectTransform* root = eng::CreateUiObject(scene, "Tutorial", &canvas, Vec2(0.f));
  root->SetAnchors(Vec2(0.f), Vec2(1.f));
  // With the anchors at opposite corners, the size delta is the difference from the parent's size,
  // so zero makes the root cover the whole canvas.
  root->SetSizeDelta(Vec2(0.f));
  auto* tutorial = root->gameObject().AddComponent<Tutorial>();

  // The trail grows along its local x from its left end.
  eng::Image* trail =
      Picture(scene, "Trail", &root->transform(), eng::Sprites::RoundedRect(64, 50, 25),
              Tuning().ui.trailColor, Vec2(0.f, Tutorial::kTrailHeight));
  // With the pivot at the middle of the left edge, added width extends to the right only and a
  // rotation turns the trail about its start.
  trail->rectTransform().SetPivot(Vec2(0.f, 0.5f));
  trail->transform().SetLocalScale(Vec3(0.f));
  tutorial->tutorialTrail = &trail->rectTransform();

  eng::Image* hand =
      Picture(scene, "Hand", &root->transform(), GameSprites::Hand(256), Color(1.f), Vec2(190.f));
  // Moving, scaling or turning the hand now acts about this point, which is about 84 from the left
  // and 180 from the bottom of the 190 square.
  hand->rectTransform().SetPivot(Vec2(0.44f, 0.95f));  // the fingertip
  hand->transform().SetLocalScale(Vec3(0.f));
  tutorial->tutorialHand = &hand->transform();

  // The swipe hint: a pill with arrows both ways, low on the screen.
  eng::RectTransform* swipe =
      eng::CreateUiObject(scene, "SwipeIndication", &root->transform(), Vec2(860.f, 150.f));
  // Both anchors sit at the middle of the bottom edge, so the pill keeps its distance from that
  // edge whatever the canvas height.
  swipe->SetAnchors(Vec2(0.5f, 0.f), Vec2(0.5f, 0.f));
  swipe->SetAnchoredPosition(Vec2(0.f, 260.f));
  auto* pill = swipe->gameObject().AddComponent<eng::Image>(eng::Sprites::RoundedRect(256, 64, 32),
                                                            Tuning().ui.swipeColor);
  pill->raycastTarget = false;
  const Color white(1.f);
  Chevron(scene, &swipe->transform(), Vec2(-350.f, 22.f), true, white);
  Chevron(scene, &swipe->transform(), Vec2(-350.f, -22.f), false, white);
  Chevron(scene, &swipe->transform(), Vec2(350.f, 22.f), true, white);
  Chevron(scene, &swipe->transform(), Vec2(350.f, -22.f), false, white);
  eng::RectTransform* label =
      eng::CreateUiObject(scene, "Label", &swipe->transform(), Vec2(540.f, 100.f));
  auto* text = label->gameObject().AddComponent<eng::Text>("SWIPE TO SPREAD", 58.f, white);
  text->raycastTarget = false;
  // The chevrons and the label are children of the pill, so this one scale hides and shows the
  // whole hint.
  swipe->transform().SetLocalScale(Vec3(0.f));
  tutorial->swipeIndication = &swipe->transform();
  return tutorial;
}

}  // namespace game
