#include "platform/ui/text.h"

#include <algorithm>
#include <string_view>

#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_metrics.h"

namespace eng {

namespace {

// Up to this width (layout units) eight copies make a smooth enough outline.
constexpr float kThinOutline = 4.f;

float LineWidth(const Font& f, std::string_view line, float scale) {
  float w = 0.f;
  char32_t prev = 0;
  for (size_t i = 0; i < line.size();) {
    char32_t c = DecodeUtf8(line, i);
    if (!f.HasGlyph(c)) c = U'?';
    if (prev) w += f.Kerning(prev, c) * scale;
    w += f.GetGlyph(c).advance * scale;
    prev = c;
  }
  return w;
}

// Calls fn(line, index) for each '\n'-separated line.
template <class F>
int ForEachLine(std::string_view s, F&& fn) {
  int n = 0;
  size_t start = 0;
  while (true) {
    size_t end = s.find('\n', start);
    std::string_view line = s.substr(start, end == std::string_view::npos ? s.npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line, n++);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return n;
}

}  // namespace

const Font* Text::resolvedFont() const {
  if (font) return font.get();
  static const std::shared_ptr<Font> fallback = Font::Default();
  return fallback.get();
}

float Text::drawnFontSize() const {
  const Font* f = resolvedFont();
  const float em = f ? f->emPerHeight() : 1.f;
  if (!(em > 0.f)) return fontSize;
  return std::max(fontSize, PointsToUnits(kMinTextPoints, transform()) / em);
}

Vec2 Text::preferredSize() const {
  const Font* f = resolvedFont();
  if (!f || text.empty()) return Vec2(0.f);
  const float scale = drawnFontSize() / f->baseSize();
  float width = 0.f;
  int lines = ForEachLine(text, [&](std::string_view line, int) {
    width = std::max(width, LineWidth(*f, line, scale));
  });
  const float box = (f->ascent() + f->descent()) * scale;
  const float step = (f->ascent() + f->descent() + f->lineGap()) * scale * lineSpacing;
  return Vec2(width, box + step * static_cast<float>(lines - 1));
}

void Text::Populate(UiGeometry& out) const {
  const Font* f = resolvedFont();
  if (!f || text.empty()) return;
  const Color c = drawColor();
  if (c.a <= 0.f) return;
  const float scale = drawnFontSize() / f->baseSize();
  const Rect r = rectTransform().rect();
  const Vec2 block = preferredSize();
  const int a = static_cast<int>(alignment);
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float top = row == 0   ? r.y + r.height
              : row == 1 ? r.y + r.height * 0.5f + block.y * 0.5f
                         : r.y + block.y;
  const float step = (f->ascent() + f->descent() + f->lineGap()) * scale * lineSpacing;
  const Mat4 toScreen = transform().localToWorldMatrix();
  // Scaled to nothing (a label shrunk away): no glyph would cover a pixel, outline or not.
  if (toScreen[0][0] * toScreen[1][1] - toScreen[0][1] * toScreen[1][0] == 0.f) return;
  const auto glyphs = [&](Vec2 offset, Color colour) {
    ForEachLine(text, [&](std::string_view line, int index) {
      const float w = LineWidth(*f, line, scale);
      float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
      x += offset.x;
      const float baseline =
          top - f->ascent() * scale - step * static_cast<float>(index) + offset.y;
      char32_t prev = 0;
      for (size_t i = 0; i < line.size();) {
        char32_t ch = DecodeUtf8(line, i);
        if (!f->HasGlyph(ch)) ch = U'?';
        if (prev) x += f->Kerning(prev, ch) * scale;
        const Font::Glyph& g = f->GetGlyph(ch);
        if (g.max.x > g.min.x && g.max.y > g.min.y)
          out.AddQuad(toScreen, Vec2(x, baseline) + g.min * scale,
                      Vec2(x, baseline) + g.max * scale, g.uvMin, g.uvMax, colour, f->atlas());
        x += g.advance * scale;
        prev = ch;
      }
    });
  };
  if (outlineWidth > 0.f) {
    // Copies of the letters round a circle, under them: eight (the axes and the diagonals), and
    // eight more between those on a wide outline, where a ring of eight shows its corners. The
    // outline fades with the text's own alpha.
    static constexpr float kC = 0.924f, kS = 0.383f;  // cos and sin of 22.5 degrees
    static constexpr Vec2 kRing[16] = {
        {1.f, 0.f},      {-1.f, 0.f},      {0.f, 1.f}, {0.f, -1.f}, {0.72f, 0.72f}, {-0.72f, 0.72f},
        {0.72f, -0.72f}, {-0.72f, -0.72f}, {kC, kS},   {kS, kC},    {-kS, kC},      {-kC, kS},
        {-kC, -kS},      {-kS, -kC},       {kS, -kC},  {kC, -kS}};
    Color oc = outlineColor * tint;
    oc.a *= color.a;
    const int copies = outlineWidth > kThinOutline ? 16 : 8;
    if (oc.a > 0.f)
      for (int i = 0; i < copies; ++i) glyphs(kRing[i] * outlineWidth, oc);
  }
  glyphs(Vec2(0.f), c);
}

}  // namespace eng
