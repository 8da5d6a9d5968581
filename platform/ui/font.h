// Font: a TrueType font rasterised once with stb_truetype into a glyph atlas (a white texture
// whose alpha is the glyph coverage) for Basic Latin, Latin-1 and a few punctuation marks; other
// characters show as '?'. Font::Default() is the system's bold sans-serif (DejaVu Sans Bold) found
// through fontconfig, or the font file the platform names with SetDefaultPath (a build without
// fontconfig, such as the browser's, bundles one); the environment variable ENG_FONT may name a
// font file instead of either. When no
// font can be found or read, the error is logged once and Default() returns null (text then
// lays out and draws nothing).
// Depends on stb_truetype, fontconfig where the platform has it, and render's Texture2D.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace eng {

class Font {
 public:
  struct Glyph {
    char32_t codepoint;
    Vec2 min, max;      // quad corners relative to the pen on the baseline, y up, base pixels
    Vec2 uvMin, uvMax;  // in the atlas
    float advance;      // base pixels
  };

  // The font file at `path`, or null with an error logged.
  static std::shared_ptr<Font> Load(const std::string& path);
  // The shared default font (see above); null if there is none.
  static std::shared_ptr<Font> Default();
  // The font file Default() loads ahead of asking fontconfig; call before the first Default().
  static void SetDefaultPath(std::string path);
  // The file fontconfig picks for a pattern such as "DejaVu Sans:bold", if any (never, where the
  // platform has no fontconfig).
  static std::optional<std::string> FindSystemFont(const std::string& pattern);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  // The pixel height the glyphs were rasterised at; layouts scale from it.
  float baseSize() const { return baseSize_; }
  float ascent() const { return ascent_; }    // base pixels above the baseline
  float descent() const { return descent_; }  // base pixels below it (positive)
  float lineGap() const { return lineGap_; }
  // The em (a page's font size) of a text whose ascent-to-descent height is 1.
  float emPerHeight() const { return emPerHeight_; }
  // The glyph for a character, '?' for one the atlas lacks.
  const Glyph& GetGlyph(char32_t c) const;
  bool HasGlyph(char32_t c) const;
  float Kerning(char32_t a, char32_t b) const;  // base pixels
  const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }

 private:
  Font() = default;
  bool Init(std::vector<unsigned char> data, std::string path);
  const Glyph* Find(char32_t c) const;

  std::string path_;
  std::vector<unsigned char> data_;
  struct Info;
  std::unique_ptr<Info> info_;
  float baseSize_ = 64.f;
  float scale_ = 1.f;
  float ascent_ = 0.f, descent_ = 0.f, lineGap_ = 0.f;
  float emPerHeight_ = 1.f;
  std::vector<Glyph> glyphs_;  // sorted by codepoint
  std::shared_ptr<Texture2D> atlas_;
};

// Decodes one UTF-8 character at `i` and moves `i` past it; malformed bytes read as U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& i);

}  // namespace eng
