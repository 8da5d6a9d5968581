/*
 * Helpers that create a UI object under a parent, place it and add the component that draws it.
 * UiDoneButton is made from the other two: the bar takes the touches and the label lets them
 * through.
 */
#include "game/scenes/ui_parts.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

namespace game {

eng::Image* UiPicture(eng::Scene& s, const char* name, eng::Transform* parent,
                      std::shared_ptr<eng::Texture2D> sprite, eng::Color color, eng::Vec2 size,
                      eng::Vec2 at, bool catches) {
  eng::RectTransform* rt = eng::CreateUiObject(s, name, parent, size);
  rt->SetAnchoredPosition(at);
  auto* img = rt->gameObject().AddComponent<eng::Image>(std::move(sprite), color);
  // Set both ways from the argument. A picture that gets a Button must pass true, or touches miss
  // it.
  img->raycastTarget = catches;
  return img;
}

eng::Text* UiLabel(eng::Scene& s, const char* name, eng::Transform* parent, const std::string& text,
                   float size, eng::Color color, eng::Vec2 at, eng::Vec2 box) {
  eng::RectTransform* rt = eng::CreateUiObject(s, name, parent, box);
  rt->SetAnchoredPosition(at);
  auto* t = rt->gameObject().AddComponent<eng::Text>(text, size, color);
  // Labels lie on top of buttons, so one that took touches would keep them from the button
  // beneath.
  t->raycastTarget = false;
  return t;
}

eng::Button* UiDoneButton(eng::Scene& s, eng::Transform* parent, eng::Color color, eng::Vec2 at) {
  eng::Image* done = UiPicture(s, "Done", parent, eng::Sprites::RoundedRect(256, 72, 36), color,
                               eng::Vec2(520.f, 150.f), at, true);
  UiLabel(s, "Label", &done->transform(), "DONE", 76.f, eng::Color(1.f), eng::Vec2(0.f, 4.f),
          eng::Vec2(520.f, 110.f));
  // Returned without a click handler; until the caller adds one, a press has no effect.
  return done->gameObject().AddComponent<eng::Button>();
}

}  // namespace game
