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

}  // namespace
}  // namespace eng
