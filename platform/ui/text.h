// Text: a UTF-8 label drawn with a Font (the default system font unless one is given). Lines
// break at '\n' only; text that does not fit runs past its rectangle. `fontSize` is the height
// from the font's ascent to its descent, in layout units; `alignment` places the block of lines
// inside the element's rectangle. An outline (`outlineWidth` above 0) rings every glyph with
// copies of itself in `outlineColor`, drawn under the letters, so the text reads over any
// background; it follows the string, the transform and the text's own fading. It is drawn at
// drawnFontSize(): `fontSize`, or larger where that would make its em smaller than
// kMinTextPoints on this screen (ui_metrics.h).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

namespace eng {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  Text() = default;
  explicit Text(std::string t, float size = 40.f, Color c = Color(1.f))
      : text(std::move(t)), fontSize(size) {
    color = c;
  }

  std::string text;
  float fontSize = 40.f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  float lineSpacing = 1.f;     // multiple of the font's line height
  std::shared_ptr<Font> font;  // null: Font::Default()
  float outlineWidth = 0.f;    // layout units; 0 draws none
  Color outlineColor{1.f, 1.f, 1.f, 1.f};

  // The font used: `font`, else the default one; null when no font exists.
  const Font* resolvedFont() const;
  // The font size drawn: `fontSize`, raised to the minimum text size on this screen.
  float drawnFontSize() const;
  // The size the lines take, in layout units.
  Vec2 preferredSize() const;
  void Populate(UiGeometry& out) const override;
};

}  // namespace eng
