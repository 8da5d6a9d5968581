// The small UI pieces the overlay builders (shop, settings, progress bars) put together: a picture
// and a label on a new UI object under a parent, placed by anchored position, and a panel's
// "DONE" button. Depends on platform/ui.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"

namespace eng {
class Button;
class Image;
class Scene;
class Text;
class Texture2D;
class Transform;
}  // namespace eng

namespace game {

// An image of `size` at `at`; it takes touches only when `catches` is set.
eng::Image* UiPicture(eng::Scene& s, const char* name, eng::Transform* parent,
                      std::shared_ptr<eng::Texture2D> sprite, eng::Color color, eng::Vec2 size,
                      eng::Vec2 at, bool catches = false);

// A text in a box of `box` at `at`, never taking touches.
eng::Text* UiLabel(eng::Scene& s, const char* name, eng::Transform* parent, const std::string& text,
                   float size, eng::Color color, eng::Vec2 at, eng::Vec2 box);

// A panel's "DONE" button, a rounded bar of `color` at `at`; the caller says what it does.
eng::Button* UiDoneButton(eng::Scene& s, eng::Transform* parent, eng::Color color, eng::Vec2 at);

}  // namespace game
