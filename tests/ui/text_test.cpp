#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_geometry.h"
#include "ui_fixture.h"

namespace eng {
namespace {

TEST(Utf8Test, DecodesCharactersAndReplacesMalformedBytes) {
  struct Case {
    const char* bytes;
    std::vector<char32_t> expected;
  };
  const Case cases[] = {
      {"LEVEL 0", {U'L', U'E', U'V', U'E', U'L', U' ', U'0'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, U't', 0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xFF"
       "a",
       {0xFFFD, U'a'}},
      {"\xE2\x82"
       "a",
       {0xFFFD, U'a'}},            // truncated sequence
      {"\xC0\xAF", {0xFFFD}},      // overlong '/'
      {"\xED\xA0\x80", {0xFFFD}},  // a surrogate
      {"\xE2\x82", {0xFFFD}},      // cut off at the end
  };
  for (const Case& c : cases) {
    std::string_view s(c.bytes);
    std::vector<char32_t> got;
    for (size_t i = 0; i < s.size();) got.push_back(DecodeUtf8(s, i));
    EXPECT_EQ(got, c.expected) << c.bytes;
  }
}

TEST(FontTest, MissingOrBrokenFontFilesAreReportedNotLoaded) {
  LogCapture log;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  EXPECT_TRUE(log.Contains("cannot read font file '/nonexistent/font.ttf'", LogLevel::Error));
  const std::string junk = ::testing::TempDir() + "junk.ttf";
  std::ofstream(junk) << "this is not a font";
  EXPECT_EQ(Font::Load(junk), nullptr);
  EXPECT_TRUE(log.Contains("is not a TrueType font", LogLevel::Error));
  std::remove(junk.c_str());
}

TEST(FontTest, SystemFontIsFoundThroughFontconfig) {
  auto f = Font::Default();
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->path().find("DejaVuSans-Bold"), std::string::npos) << f->path();
  EXPECT_TRUE(f->HasGlyph(U'A'));
  EXPECT_TRUE(f->HasGlyph(0xE9));
  EXPECT_FALSE(f->HasGlyph(0x1F600));
  EXPECT_EQ(f->GetGlyph(0x1F600).codepoint, U'?');
}

class TextTest : public UiFixture {
 protected:
  Text* MakeText(const std::string& s, TextAnchor a) {
    RectTransform* rt = CreateUiObject(scene(), "label", root(), Vec2(800, 300));
    auto* t = rt->gameObject().AddComponent<Text>(s, 100.f);
    t->alignment = a;
    return t;
  }
  // Pixel bounds of the glyph quads the text draws.
  static void Bounds(const UiGeometry& g, Vec2& lo, Vec2& hi) {
    lo = Vec2(1e9f), hi = Vec2(-1e9f);
    for (auto& v : g.vertices()) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
  }
};

TEST_F(TextTest, AlignmentPlacesTheGlyphsInsideTheRect) {
  // The rect spans pixels 70..470 × 405..555 (800 × 300 layout units at half scale).
  struct Case {
    TextAnchor anchor;
    int column, row;  // 0 left/top, 1 centre, 2 right/bottom
  };
  for (Case c : {Case{TextAnchor::UpperLeft, 0, 0}, Case{TextAnchor::MiddleCenter, 1, 1},
                 Case{TextAnchor::LowerRight, 2, 2}, Case{TextAnchor::MiddleLeft, 0, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    SetUp();
    Text* t = MakeText("LEVEL 0", c.anchor);
    engine.Step();
    UiGeometry g;
    t->Populate(g);
    ASSERT_EQ(g.vertices().size(), 6u * 6u);  // six glyphs with ink; the space has none
    Vec2 lo, hi;
    Bounds(g, lo, hi);
    EXPECT_GE(lo.x, 70.f);
    EXPECT_LE(hi.x, 470.f);
    EXPECT_GE(lo.y, 405.f);
    EXPECT_LE(hi.y, 555.f);
    const float inkWidth = hi.x - lo.x, slack = 400.f - inkWidth;
    EXPECT_GT(inkWidth, 150.f);
    const float expectedLeftGap[] = {0.f, slack * 0.5f, slack};  // side bearings aside
    EXPECT_NEAR(lo.x - 70.f, expectedLeftGap[c.column], 5.f);
    // Vertically the line box includes the descent, which these capitals leave empty.
    const float topGap = 555.f - hi.y, bottomGap = lo.y - 405.f;
    switch (c.row) {
      case 0:
        EXPECT_LT(topGap, 15.f);
        break;
      case 1:
        EXPECT_NEAR(topGap, bottomGap, 15.f);
        break;
      default:
        EXPECT_LT(bottomGap, 15.f);
        break;
    }
  }
}

TEST_F(TextTest, GlyphsFollowTheTransformAndColour) {
  Text* t = MakeText("0", TextAnchor::MiddleCenter);
  t->color = Color(1, 0, 0, 0.5f);
  t->transform().SetLocalScale(Vec3(0.001f));
  engine.Step();
  UiGeometry g;
  t->Populate(g);
  Vec2 lo, hi;
  Bounds(g, lo, hi);
  EXPECT_LT(hi.x - lo.x, 0.1f);  // shrunk toward its pivot
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 270.f, 0.5f);
  ASSERT_FALSE(g.vertices().empty());
  EXPECT_EQ(g.vertices().front().color, Color(1, 0, 0, 0.5f));
  g.Clear();
  t->transform().SetLocalScale(Vec3(0.f));  // shrunk away: nothing left to draw
  t->Populate(g);
  EXPECT_TRUE(g.vertices().empty());
  t->color.a = 0.f;  // fully transparent text adds nothing
  t->transform().SetLocalScale(Vec3(1.f));
  t->Populate(g);
  EXPECT_TRUE(g.vertices().empty());
}

TEST_F(TextTest, LinesStackDownwardAndUnknownCharactersShowAsQuestionMarks) {
  Text* one = MakeText("AB", TextAnchor::UpperLeft);
  Text* two = MakeText("AB\nAB", TextAnchor::UpperLeft);
  Text* odd = MakeText("A\xF0\x9F\x98\x80", TextAnchor::UpperLeft);
  engine.Step();
  EXPECT_GT(two->preferredSize().y, one->preferredSize().y * 1.8f);
  EXPECT_FLOAT_EQ(two->preferredSize().x, one->preferredSize().x);
  const Font& f = *odd->resolvedFont();
  const float scale = 100.f / f.baseSize();
  EXPECT_NEAR(odd->preferredSize().x,
              (f.GetGlyph(U'A').advance + f.Kerning(U'A', U'?') + f.GetGlyph(U'?').advance) * scale,
              1e-3f);
}

// The outline: copies of the letters all round them in the outline's colour, drawn before them
// so the letters lie on top; eight copies on a thin outline, sixteen on a wide one, where eight
// would show corners. It follows the string as it changes width.
TEST_F(TextTest, OutlineRingsTheLettersUnderThemAndFollowsTheString) {
  struct Case {
    float width;
    size_t copies;
  };
  for (Case c : {Case{3.f, 8}, Case{12.f, 16}}) {
    SCOPED_TRACE(c.width);
    SetUp();
    Text* t = MakeText("LEVEL 0", TextAnchor::MiddleCenter);
    t->color = Color(0.4f, 0.1f, 0.4f, 1.f);
    t->outlineColor = Color(1.f, 1.f, 1.f, 0.9f);
    engine.Step();
    for (const char* s : {"LEVEL 0", "LEVEL 12"}) {
      SCOPED_TRACE(s);
      t->text = s;
      UiGeometry plain, ringed;
      t->outlineWidth = 0.f;
      t->Populate(plain);
      t->outlineWidth = c.width;
      t->Populate(ringed);
      const auto& letters = plain.vertices();
      const auto& all = ringed.vertices();
      ASSERT_EQ(all.size(), letters.size() * (c.copies + 1));
      const size_t ring = all.size() - letters.size();
      for (size_t i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(all[ring + i].position, letters[i].position);
        EXPECT_EQ(all[ring + i].color, t->color);
      }
      Vec2 lo, hi, rlo(1e9f), rhi(-1e9f);
      Bounds(plain, lo, hi);
      for (size_t i = 0; i < ring; ++i) {
        EXPECT_EQ(all[i].color, t->outlineColor);
        rlo = glm::min(rlo, all[i].position);
        rhi = glm::max(rhi, all[i].position);
      }
      // As wide as asked on every side (layout units at half scale here).
      const float px = c.width * 0.5f;
      EXPECT_NEAR(lo.x - rlo.x, px, 0.05f);
      EXPECT_NEAR(rhi.x - hi.x, px, 0.05f);
      EXPECT_NEAR(lo.y - rlo.y, px, 0.05f);
      EXPECT_NEAR(rhi.y - hi.y, px, 0.05f);
    }
  }
}

TEST_F(TextTest, OutlineFadesAndTintsWithTheTextAndIsLeftOutWhenInvisible) {
  Text* t = MakeText("0", TextAnchor::MiddleCenter);
  t->color = Color(1.f, 0.f, 0.f, 0.5f);
  t->outlineWidth = 6.f;
  t->outlineColor = Color(1.f, 1.f, 1.f, 0.8f);
  engine.Step();
  UiGeometry g;
  t->Populate(g);
  ASSERT_EQ(g.vertices().size(), 17u * 6u);
  EXPECT_EQ(g.vertices().front().color, Color(1.f, 1.f, 1.f, 0.4f));
  t->tint = Color(0.5f, 0.5f, 0.5f, 1.f);  // a pressed button's look darkens both
  g.Clear();
  t->Populate(g);
  EXPECT_EQ(g.vertices().front().color, Color(0.5f, 0.5f, 0.5f, 0.4f));
  EXPECT_EQ(g.vertices().back().color, Color(0.5f, 0.f, 0.f, 0.5f));
  t->outlineColor.a = 0.f;  // a clear outline adds nothing
  g.Clear();
  t->Populate(g);
  EXPECT_EQ(g.vertices().size(), 6u);
  t->outlineColor.a = 1.f;  // nor does any outline round invisible letters
  t->color.a = 0.f;
  g.Clear();
  t->Populate(g);
  EXPECT_TRUE(g.vertices().empty());
}

}  // namespace
}  // namespace eng
