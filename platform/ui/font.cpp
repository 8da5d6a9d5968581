/*
 * Loads a TrueType font and bakes a fixed set of glyphs into one atlas texture at a single base
 * size. Default picks a font file and hands its path to Load, which reads the bytes and lets Init
 * build the metrics, glyph table and atlas; a failure at any stage is logged and yields null.
 * Lookups afterwards are binary searches in the sorted table, while Kerning still reads the font
 * data itself. DecodeUtf8 stands apart and turns text into the codepoints these lookups take.
 */
#include "platform/ui/font.h"

#ifdef ENG_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace eng {

struct Font::Info {
  stbtt_fontinfo font;
};

namespace {
constexpr char kDefaultPattern[] = "DejaVu Sans:bold";
std::string g_platformFont;  // a font file the platform ships (the browser build's bundled one)
// Punctuation beyond Latin-1 that game texts are likely to use.
constexpr int kExtras[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC};
}  // namespace

// Defined here, where Info is a complete type, because destroying info_ deletes one.
Font::~Font() = default;

std::optional<std::string> Font::FindSystemFont(const std::string& pattern) {
#ifndef ENG_HAS_FONTCONFIG
  (void)pattern;
  return std::nullopt;
#else
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return std::nullopt;
  std::optional<std::string> found;
  if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    // The file string belongs to the match, so it is copied into found before the pattern is
    // destroyed.
    if (FcPattern* match = FcFontMatch(config, pat, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        found = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(config);
  return found;
#endif
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("cannot read font file '" + path + "'");
    return nullptr;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  std::shared_ptr<Font> f(new Font());
  if (!f->Init(std::move(data), path)) return nullptr;
  return f;
}

void Font::SetDefaultPath(std::string path) { g_platformFont = std::move(path); }

std::shared_ptr<Font> Font::Default() {
  // Runs once and keeps its result, even a null one, so SetDefaultPath and ENG_FONT matter only
  // before the first call. The first source that is set decides: if its file fails to load, the
  // later ones are not tried.
  static const std::shared_ptr<Font> font = []() -> std::shared_ptr<Font> {
    if (const char* env = std::getenv("ENG_FONT"); env && *env) return Load(env);
    if (!g_platformFont.empty()) return Load(g_platformFont);
    std::optional<std::string> path = FindSystemFont(kDefaultPattern);
    if (!path) {
      Log::Error(std::string("no font for UI text: no font file given and fontconfig has no "
                             "match for '") +
                 kDefaultPattern +
                 "' (install fonts-dejavu-core, or set ENG_FONT to a .ttf file); texts stay empty");
      return nullptr;
    }
    return Load(*path);
  }();
  return font;
}

bool Font::Init(std::vector<unsigned char> data, std::string path) {
  // Must be in place before stbtt_InitFont, which keeps a pointer into these bytes; they have to
  // stay unchanged as long as info_ is used.
  data_ = std::move(data);
  path_ = std::move(path);
  info_ = std::make_unique<Info>();
  const int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info_->font, data_.data(), offset)) {
    Log::Error("'" + path_ + "' is not a TrueType font");
    return false;
  }
  baseSize_ = 56.f;
  scale_ = stbtt_ScaleForPixelHeight(&info_->font, baseSize_);
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&info_->font, &a, &d, &g);
  ascent_ = static_cast<float>(a) * scale_;
  // stb gives the descent as a negative number below the baseline; the sign is flipped to store a
  // distance.
  descent_ = static_cast<float>(-d) * scale_;
  lineGap_ = static_cast<float>(g) * scale_;
  // A text 1 high is drawn at the pixel-height scale; its em is the units per em at that scale.
  emPerHeight_ = stbtt_ScaleForPixelHeight(&info_->font, 1.f) /
                 stbtt_ScaleForMappingEmToPixels(&info_->font, 1.f);

  std::vector<int> extras;
  // Extras the font lacks are left out, so HasGlyph reports them as absent.
  for (int c : kExtras)
    if (stbtt_FindGlyphIndex(&info_->font, c) != 0) extras.push_back(c);
  std::vector<stbtt_packedchar> ascii(95), latin(96), extra(extras.size());
  stbtt_pack_range ranges[3] = {};
  // Codepoints 32 to 126, then 160 to 255 below; the control codes between them are skipped.
  ranges[0] = {baseSize_, 32, nullptr, 95, ascii.data(), 0, 0};
  ranges[1] = {baseSize_, 160, nullptr, 96, latin.data(), 0, 0};
  ranges[2] = {baseSize_, 0, extras.data(), static_cast<int>(extras.size()), extra.data(), 0, 0};
  const int rangeCount = extras.empty() ? 2 : 3;

  int w = 0, h = 0;
  std::vector<unsigned char> bitmap;
  bool packed = false;
  // Tries the smallest atlas first. w and h keep the size that worked, and the UVs and the texture
  // below depend on them.
  for (auto [tw, th] : {std::pair{1024, 1024}, std::pair{2048, 1024}, std::pair{2048, 2048}}) {
    w = tw, h = th;
    bitmap.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, bitmap.data(), w, h, 0, 1, nullptr)) break;
    // Doubles the horizontal resolution in the atlas only; the packed offsets and advances stay in
    // base-size pixels.
    stbtt_PackSetOversampling(&pc, 2, 1);
    packed = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges, rangeCount) != 0;
    stbtt_PackEnd(&pc);
    if (packed) break;
  }
  if (!packed) {
    Log::Error("font '" + path_ + "': glyphs do not fit the atlas");
    return false;
  }

  auto add = [&](char32_t cp, const stbtt_packedchar& p) {
    Glyph gl;
    gl.codepoint = cp;
    // stb's y grows downwards and glyph space here upwards, so y is negated and top and bottom
    // swap: yoff -40 and yoff2 2 give min.y -2 and max.y 40.
    gl.min = Vec2(p.xoff, -p.yoff2);
    gl.max = Vec2(p.xoff2, -p.yoff);
    gl.uvMin = Vec2(p.x0 / static_cast<float>(w), 1.f - p.y1 / static_cast<float>(h));
    gl.uvMax = Vec2(p.x1 / static_cast<float>(w), 1.f - p.y0 / static_cast<float>(h));
    gl.advance = p.xadvance;
    glyphs_.push_back(gl);
  };
  for (int i = 0; i < 95; ++i) add(static_cast<char32_t>(32 + i), ascii[static_cast<size_t>(i)]);
  for (int i = 0; i < 96; ++i) add(static_cast<char32_t>(160 + i), latin[static_cast<size_t>(i)]);
  for (size_t i = 0; i < extras.size(); ++i) add(static_cast<char32_t>(extras[i]), extra[i]);
  // Find's lower_bound needs ascending codepoints.
  std::sort(glyphs_.begin(), glyphs_.end(),
            [](const Glyph& x, const Glyph& y) { return x.codepoint < y.codepoint; });

  // stb's bitmap runs top-down; textures here run bottom-up.
  atlas_ = std::make_shared<Texture2D>(w, h, Color(1.f, 1.f, 1.f, 0.f));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char v =
          bitmap[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // Coverage goes into alpha alone; the colour is white everywhere, so filtering at glyph
      // edges brings in no dark fringe.
      if (v) atlas_->SetPixel(x, h - 1 - y, Color(1.f, 1.f, 1.f, v / 255.f));
    }
  return true;
}

const Font::Glyph* Font::Find(char32_t c) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), c,
                             [](const Glyph& g, char32_t x) { return g.codepoint < x; });
  return it != glyphs_.end() && it->codepoint == c ? &*it : nullptr;
}

bool Font::HasGlyph(char32_t c) const { return Find(c) != nullptr; }

const Font::Glyph& Font::GetGlyph(char32_t c) const {
  if (const Glyph* g = Find(c)) return *g;
  // '?' lies in the first packed range, so this lookup succeeds on any font that Load returned.
  return *Find(U'?');
}

float Font::Kerning(char32_t a, char32_t b) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(a),
                                                          static_cast<int>(b))) *
         scale_;
}

// Decodes one codepoint at i and moves i past it. The caller must ensure i < s.size(); i always
// advances by at least one byte, so a loop over malformed text ends.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int extra = b0 < 0x80           ? 0
              : (b0 >> 5) == 0x6  ? 1
              : (b0 >> 4) == 0xE  ? 2
              : (b0 >> 3) == 0x1E ? 3
                                  : -1;
  if (extra < 0) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits. For E2 82 AC, extra is 2, the mask is 0x0F and cp starts
  // at 2; the next bytes make it 0x82, then 0x20AC.
  char32_t cp = extra == 0 ? b0 : static_cast<char32_t>(b0 & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    if (i + static_cast<size_t>(k) >= s.size() ||
        (byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
      // In E2 82 41 the third byte fails, so i moves by 2 and the 'A' is decoded by the next call.
      i += static_cast<size_t>(k);  // skip what was read; resume at the offending byte
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past Unicode's end: C0 80 decodes to 0, below
  // the two-byte minimum of 0x80. The whole sequence has already been consumed.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

}  // namespace eng
