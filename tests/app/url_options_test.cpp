// The page's address parameters as options: what each key accepts, what it refuses, and that a
// refused value neither stops the others nor changes its own option.
#include "app/url_options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: a query string and the options expected after parsing it. A frames value
// of -1 means the query set no frame count, and seed is compared only when hasSeed is true, so the
// 0 in other rows is a filler.
struct Case {
  const char* query;
  bool autoplay;
  int frames;
  const char* scene;
  bool hasSeed;
  uint64_t seed;
  size_t errors;
};

class UrlQuery : public testing::TestWithParam<Case> {};

TEST_P(UrlQuery, FillsTheOptions) {
  const Case& c = GetParam();
  app::Options o;
  std::vector<std::string> errors = app::ParseUrlQuery(c.query, o);
  EXPECT_EQ(o.autoplay, c.autoplay);
  EXPECT_EQ(o.frames, c.frames);
  EXPECT_EQ(o.sceneName, c.scene);
  // Must stop the test on a mismatch, because the next check dereferences the optional seed.
  ASSERT_EQ(o.seed.has_value(), c.hasSeed);
  if (c.hasSeed) {
    EXPECT_EQ(*o.seed, c.seed);
  }
  // The message guards front(), which must not be called on an empty vector.
  EXPECT_EQ(errors.size(), c.errors) << (errors.empty() ? "" : errors.front());
  // Nothing a page cannot have is ever switched on.
  EXPECT_FALSE(o.headless);
  EXPECT_TRUE(o.screenshot.empty());
  EXPECT_TRUE(o.dataDir.empty());
}

// The rows also fix the parsing rules: the leading question mark is optional, a bare key switches
// a flag on, and the last of two repeated keys wins. In look%64ev the escape decodes to d, giving
// lookdev, while the empty pair and the unknown key after it raise no error. A plus becomes a
// space, and the cut-off escape %2 stays as written. The largest 64-bit seed is accepted and one
// more is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlQuery,
    testing::Values(
        Case{"", false, -1, "level", false, 0, 0}, Case{"?", false, -1, "level", false, 0, 0},
        Case{"?autoplay=1&seed=1", true, -1, "level", true, 1, 0},
        Case{"autoplay=1&seed=1", true, -1, "level", true, 1, 0},
        Case{"?autoplay", true, -1, "level", false, 0, 0},
        Case{"?autoplay=true&autoplay=0", false, -1, "level", false, 0, 0},
        Case{"?scene=final&frames=300", false, 300, "final", false, 0, 0},
        Case{"?frames=0", false, 0, "level", false, 0, 0},
        Case{"?seed=18446744073709551615", false, -1, "level", true, 18446744073709551615ull, 0},
        Case{"?scene=look%64ev&&utm_source=x", false, -1, "lookdev", false, 0, 0},
        Case{"?scene=a+b%2", false, -1, "a b%2", false, 0, 0},
        // Refused values: each leaves its option alone and is reported; the rest still count.
        Case{"?seed=-1&autoplay=1", true, -1, "level", false, 0, 1},
        Case{"?seed=18446744073709551616", false, -1, "level", false, 0, 1},
        Case{"?seed=12abc&frames=-5", false, -1, "level", false, 0, 2},
        Case{"?frames=&seed=", false, -1, "level", false, 0, 2},
        Case{"?autoplay=yes&scene=", false, -1, "level", false, 0, 2},
        Case{"?frames=99999999999", false, -1, "level", false, 0, 1}));

TEST(UrlQuery, SceneBudgetAndFixedResolution) {
  struct Case {
    const char* query;
    int64_t pixels;
    bool fixed;
    size_t errors;
  };
  // Untouched options supply the expected pixel budget, so the rows hold whatever the default is.
  const app::Options defaults;
  // Zero is an accepted budget, whereas -1, a word and 268435457 (2^28 + 1) each leave the default
  // in place and count one error.
  const Case cases[] = {
      {"", defaults.scenePixels, false, 0},
      {"?scenePixels=500000", 500000, false, 0},
      {"?scenePixels=0&fixedResolution=1", 0, true, 0},
      {"?fixedResolution", defaults.scenePixels, true, 0},
      {"?fixedResolution=1&fixedResolution=false", defaults.scenePixels, false, 0},
      {"?scenePixels=-1", defaults.scenePixels, false, 1},
      {"?scenePixels=lots&fixedResolution=2", defaults.scenePixels, false, 2},
      {"?scenePixels=268435457", defaults.scenePixels, false, 1},
  };
  for (const Case& c : cases) {
    // Fresh options for each row, so a value set by one query can't hide a failure in the next.
    app::Options o;
    const std::vector<std::string> errors = app::ParseUrlQuery(c.query, o);
    EXPECT_EQ(o.scenePixels, c.pixels) << c.query;
    EXPECT_EQ(o.fixedResolution, c.fixed) << c.query;
    EXPECT_EQ(errors.size(), c.errors) << c.query;
  }
}

TEST(UrlQuery, MessageNamesTheParameterAndValue) {
  app::Options o;
  std::vector<std::string> errors = app::ParseUrlQuery("?frames=ten", o);
  // Stops here if the count is wrong, since errors[0] is read next.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("frames=ten"), std::string::npos) << errors[0];
}

}  // namespace
