// The built-in table, the shipped files against it, and the loader's checks: a good file sets its
// values, a bad one (of any kind) is refused as a whole with the file and the key named, while the
// other files still apply.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tuning/tuning_test_support.h"

namespace game {
namespace {

using test::DifferingKeys;
using test::TuningDir;

// Each entry's field address inside one probe struct becomes a byte span. The sorted spans must
// not overlap and their sizes must add up to the whole struct, so a new field without an entry
// makes the sum fall short.
TEST(TuningTable, EveryFieldHasExactlyOneEntryWithItsDefaultInRange) {
  TuningValues probe{};
  const auto* base = reinterpret_cast<const char*>(&probe);
  std::set<std::string> keys;
  std::vector<std::pair<size_t, size_t>> spans;
  size_t bytes = 0;
  for (const TuningEntry& e : TuningTable()) {
    EXPECT_TRUE(keys.insert(e.key).second) << "twice: " << e.key;
    // The part before the first dot picks the file a key is written to, so a key without a dot
    // would belong to none.
    EXPECT_NE(std::string(e.key).find('.'), std::string::npos) << e.key;
    EXPECT_LE(e.min, e.max) << e.key;
    // A vector entry has one range for all its components, and each component of the default is
    // held to it.
    for (int i = 0; i < e.components(); ++i) {
      EXPECT_GE(e.def[i], e.min) << e.key;
      EXPECT_LE(e.def[i], e.max) << e.key;
    }
    EXPECT_GT(std::string(e.help).size(), 8u) << e.key;
    // The distance from the start of the probe is the field's offset, so the check follows the
    // real layout and not the order of the table.
    const size_t at = static_cast<size_t>(static_cast<const char*>(e.field(probe)) - base);
    spans.emplace_back(at, at + e.bytes());
    bytes += e.bytes();
  }
  // Together the entries cover the whole struct without overlapping: a field without an entry
  // would be left at zero.
  std::sort(spans.begin(), spans.end());
  // Sorted by start, only neighbours need comparing. Spans 0 to 4 and 4 to 16 may touch; 0 to 8
  // and 4 to 16 would share bytes and fail.
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
  // With no overlaps, an equal total also rules out gaps, so padding inside the struct would fail
  // here as well as a forgotten field.
  EXPECT_EQ(bytes, sizeof(TuningValues));
}

// Walks the table as runs of keys with the same stem and lets each stem start one run only.
TEST(TuningTable, EachFilesKeysStandTogether) {
  // The files are written in table order; a key of an earlier file later on would be lost.
  std::set<std::string> done;
  std::string current;
  for (const TuningEntry& e : TuningTable()) {
    // Cut at the first dot, so "pieces.wide.zSize" counts under "pieces".
    const std::string stem = std::string(e.key).substr(0, std::string(e.key).find('.'));
    if (stem == current) continue;
    // Reached only when the stem changes. An order of razor, course, razor fails at the third run,
    // because "razor" is already in the set.
    EXPECT_TRUE(done.insert(stem).second)
        << e.key << " is apart from the other " << stem << " keys";
    current = stem;
  }
  // Equal counts catch a stem that has no file, or a file that no key belongs to.
  EXPECT_EQ(done.size(), TuningFiles::FileNames().size());
}

// The comparison is of bytes, so a shipped file that differs only in layout fails too, even if its
// values agree.
TEST(ShippedTuning, FilesSayWhatTheBuiltInTableSays) {
  for (const std::string& name : TuningFiles::FileNames()) {
    const std::string path = std::string(SHAVERUN_SHIPPED_TUNING) + "/" + name;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(testutil::ReadBytes(path), TuningFiles::Write(name, DefaultTuning()))
        << path << " differs from the built-in table: regenerate it with "
        << "shaverun --write-tuning game/tuning, or change the table";
  }
}

// Goes through the loader where the test above compares text: what is read from the shipped folder
// must equal the defaults key by key.
TEST(ShippedTuning, ValuesReadBackToTheDefaultsBitForBit) {
  // Not started from the defaults, so a nonzero value that Load failed to set would show up as a
  // difference.
  TuningValues loaded{};
  const TuningFiles::Result r = TuningFiles::Load(SHAVERUN_SHIPPED_TUNING, DefaultTuning(), loaded);
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  // A missing file falls back to the defaults without an error, so without this check the
  // comparison below could pass with nothing read.
  EXPECT_TRUE(r.missingFiles.empty());
  EXPECT_EQ(DifferingKeys(loaded, DefaultTuning()), "");
}

TEST(TuningFile, AnyFloatWrittenReadsBackToTheSameBits) {
  // One ulp off every default: the written form must be exact, not just close.
  TuningValues odd = DefaultTuning();
  for (const TuningEntry& e : TuningTable()) {
    // Int entries are skipped because the field is stepped through a float pointer below.
    if (e.kind == TuningKind::Int) continue;
    auto* f = static_cast<float*>(e.field(odd));
    for (int i = 0; i < e.components(); ++i) {
      // Steps up unless the default already sits at the maximum, then down. Going past the maximum
      // would have Parse refuse the file for its range and hide what is tested.
      const float toward = f[i] < static_cast<float>(e.max) ? INFINITY : -INFINITY;
      f[i] = std::nextafter(f[i], toward);
    }
  }
  for (const std::string& name : TuningFiles::FileNames()) {
    std::string error;
    TuningValues back = DefaultTuning();
    ASSERT_TRUE(TuningFiles::Parse(TuningFiles::Write(name, odd), name, back, error)) << error;
    for (const TuningEntry& e : TuningTable()) {
      // Parse fills in only the keys of the file it is given, so the other entries in `back` still
      // hold plain defaults and are passed over. The dot added to the stem keeps a longer stem
      // with the same beginning from matching.
      if (std::string(e.key).starts_with(name.substr(0, name.find('.')) + ".")) {
        TuningValues a = back, b = odd;
        // Compares bits because == would accept 0 for -0.
        EXPECT_EQ(std::memcmp(e.field(a), e.field(b), e.bytes()), 0) << e.key;
      }
    }
  }
}

// The text handed to Set is JSON, so a colour is written as an array. Three files are edited, and
// each must apply its own key.
TEST(TuningFolder, AnEditedValueIsReadAndTheRestKeepTheirDefaults) {
  TuningDir dir;
  ASSERT_TRUE(dir.ok());
  dir.Set("razor.speed", "20");
  dir.Set("pieces.wide.zSize", "9");
  dir.Set("look.lightColor", "[0.5, 0.25, 1, 1]");
  TuningValues t{};
  const TuningFiles::Result r = TuningFiles::Load(dir.path(), DefaultTuning(), t);
  ASSERT_TRUE(r.ok) << r.errors[0];
  EXPECT_EQ(t.razor.speed, 20.f);
  // The key's middle name selects an element of the array: "pieces.wide" is entry 2.
  EXPECT_EQ(t.pieces.entries[2].field.zSize, 9);
  EXPECT_EQ(t.look.lightColor, eng::Color(0.5f, 0.25f, 1.f, 1.f));
  // The list holds each differing key followed by a space, and not in the order of the edits: look
  // comes before pieces. Matching it whole also shows that nothing else moved.
  EXPECT_EQ(DifferingKeys(t, DefaultTuning()), "razor.speed look.lightColor pieces.wide.zSize ");
}

TEST(TuningFolder, LeftOutKeysAndFilesKeepTheirDefaults) {
  TuningDir dir;
  ASSERT_TRUE(dir.ok());
  std::filesystem::remove(dir.File("look.json"));
  // Replaces the whole file with a single key, so razor.speed and the rest are absent from it. The
  // entry carries nothing but its "value", which is enough.
  testutil::WriteBytes(dir.File("razor.json"),
                       R"({"version": 1, "values": {"razor.fillSpeed": {"value": 3}}})");
  TuningValues t{};
  const TuningFiles::Result r = TuningFiles::Load(dir.path(), DefaultTuning(), t);
  ASSERT_TRUE(r.ok) << r.errors[0];
  // The absent file is reported apart from the errors, and the load still counts as good.
  ASSERT_EQ(r.missingFiles.size(), 1u);
  EXPECT_NE(r.missingFiles[0].find("look.json"), std::string::npos);
  EXPECT_EQ(DifferingKeys(t, DefaultTuning()), "razor.fillSpeed ");
}

TEST(TuningFolder, AMissingFolderMeansTheDefaultsAndIsNoError) {
  TuningValues keep = DefaultTuning(), t{};
  // Tells two fallbacks apart: had the values passed in been kept, razor.speed would be listed as
  // differing below. A missing folder gives the built-in defaults, unlike a refused file, which
  // keeps what was passed in.
  keep.razor.speed = 99.f;
  const TuningFiles::Result r = TuningFiles::Load("/nonexistent/tuning", keep, t);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.folderMissing);
  EXPECT_EQ(test::DifferingKeys(t, DefaultTuning()), "");
}

// One way to spoil a file. `name` becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct BadFile {
  const char* name;
  const char* file;
  const char* text;  // the whole file, or with `key` set: that key's new "value"
  // Empty when the message is not expected to name a key in the usual form. A case may give both a
  // whole file and a key; the key is then only looked for in the message.
  const char* key;
  const char* problem;  // in the message, after the file's path and the key
};

class RefusedTuning : public ::testing::TestWithParam<BadFile> {};

// A good edit in each file that has bad cases: refused with its file.
const std::map<std::string, std::pair<const char*, const char*>> kGoodEditIn = {
    {"razor.json", {"razor.shimmerRate", "50"}},    {"course.json", {"course.endingWait", "1"}},
    {"pieces.json", {"pieces.wide.hazard1Z", "5"}}, {"look.json", {"look.fogDistance", "80"}},
    {"camera.json", {"camera.levelPitch", "40"}},
};

TEST_P(RefusedTuning, TheFileIsRefusedAsAWholeWithTheKeyNamedAndTheOthersApply) {
  const BadFile& c = GetParam();
  TuningDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(kGoodEditIn.contains(c.file));
  // Made first so that, in the cases that spoil one value, the file also holds a good edit that
  // must be lost with it. Cases that write the whole file overwrite this edit.
  dir.Set(kGoodEditIn.at(c.file).first, kGoodEditIn.at(c.file).second);
  dir.Set("final.spatulaSpeed", "5");  // a good edit in another file, which still applies
  // A key together with text that has no brace means a single value: "[1, 2]" with
  // razor.headBoxSize replaces that value, while "[1, 2]" with no key becomes the whole file.
  if (c.key[0] != '\0' && std::string(c.text).find('{') == std::string::npos)
    dir.Set(c.key, c.text);
  else
    testutil::WriteBytes(dir.File(c.file), c.text);

  TuningValues t = DefaultTuning();
  const TuningFiles::Result r = TuningFiles::Load(dir.path(), DefaultTuning(), t);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  // Exactly one file is refused, so the good edit in final.json must not be dragged down with it.
  EXPECT_EQ(r.refusedFiles, std::vector<std::string>{dir.File(c.file)});
  const std::string& e = r.errors[0];
  EXPECT_NE(e.find(dir.File(c.file) + ": "), std::string::npos) << e;
  if (c.key[0] != '\0') {
    EXPECT_NE(e.find(std::string("\"") + c.key + "\": "), std::string::npos) << e;
  }
  EXPECT_NE(e.find(c.problem), std::string::npos) << e;
  // If a spoiled file were applied in part, its good edit would be listed here too, such as
  // razor.shimmerRate for the case where razor.speed is 500.
  EXPECT_EQ(DifferingKeys(t, DefaultTuning()), "final.spatulaSpeed ")
      << "the refused file's values must all be the defaults, the other file's edit applied";
}

// Some cases depend on the order of checks. 9999999999 does not fit a 32-bit int, yet the message
// must show it in full, so the range is checked before any narrowing. A version given as 2 and
// then 1 must fail as a duplicate, though its last value is supported. Component numbers count
// from 0, so in [1, 2, 1, 1] the 2 is component 1. The spacing of 13 is compared with the maximum
// of 12 that the same file still holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTuning,
    ::testing::Values(
        BadFile{"BadJson", "razor.json", R"({"version": 1, "values": {"razor.speed": )", "",
                "not valid JSON"},
        BadFile{"NotAnObject", "razor.json", "[1, 2]", "", "one JSON object"},
        BadFile{"UnknownKey", "razor.json",
                R"({"version": 1, "values": {"razor.sped": {"value": 10}}})", "razor.sped",
                "unknown key"},
        BadFile{"KeyInTheWrongFile", "razor.json",
                R"({"version": 1, "values": {"course.legSpacingMin": {"value": 10}}})",
                "course.legSpacingMin", "belongs in course.json"},
        BadFile{"UnknownEntryField", "razor.json",
                R"({"version": 1, "values": {"razor.speed": {"value": 10, "mx": 3}}})",
                "razor.speed", "unknown field \"mx\""},
        BadFile{"NoValue", "razor.json",
                R"({"version": 1, "values": {"razor.speed": {"default": 10}}})", "razor.speed",
                "with a \"value\""},
        BadFile{"WrongTypeString", "razor.json", "\"fast\"", "razor.speed", "must be a number"},
        BadFile{"WrongTypeFloatForInt", "course.json", "3.5", "course.legsBeforeBucketAbove",
                "must be a whole number"},
        BadFile{"WrongTypeShortVector", "razor.json", "[1, 2]", "razor.headBoxSize",
                "must be an array of 3 numbers"},
        BadFile{"WrongTypeColourOfThree", "look.json", "[1, 1, 1]", "look.skyColor",
                "must be an array of 4 numbers"},
        BadFile{"OutOfRangeHigh", "razor.json", "500", "razor.speed", "500 is outside 0.5 .. 60"},
        BadFile{"OutOfRangeLow", "pieces.json", "0", "pieces.long.xSize", "0 is outside 1 .. 24"},
        BadFile{"OutOfRangeHugeInt", "pieces.json", "9999999999", "pieces.long.xSize",
                "9999999999 is outside 1 .. 24"},
        BadFile{"OutOfRangeComponent", "look.json", "[1, 2, 1, 1]", "look.lightColor",
                "component 1 (2) is outside 0 .. 1"},
        BadFile{"MinAboveMax", "course.json", "13", "course.legSpacingMin",
                "13 is above \"course.legSpacingMax\" (12)"},
        BadFile{"MinAboveMaxOfASparkle", "razor.json", "5", "razor.shimmerLifetimeMin",
                "5 is above \"razor.shimmerLifetimeMax\" (0.7)"},
        BadFile{"DuplicateKey", "razor.json",
                R"({"version": 1, "values": {"razor.speed": {"value": 10},
                    "razor.fillSpeed": {"value": 2}, "razor.speed": {"value": 20}}})",
                "", "\"razor.speed\" is given twice (in \"values\")"},
        BadFile{"DuplicateEntryField", "razor.json",
                R"({"version": 1, "values": {"razor.speed": {"value": 10, "value": 20}}})", "",
                "\"value\" is given twice (in \"values\" > \"razor.speed\")"},
        BadFile{"DuplicateVersion", "camera.json", R"({"version": 2, "values": {}, "version": 1})",
                "", "\"version\" is given twice"},
        BadFile{"ZeroDirection", "look.json", "[0, 0, 0]", "look.lightDirection",
                "cannot be [0, 0, 0]"},
        BadFile{"WrongVersion", "camera.json", R"({"version": 2, "values": {}})", "",
                "\"version\": 2 is not supported"},
        BadFile{"NoVersion", "camera.json", R"({"values": {}})", "", "missing \"version\""},
        BadFile{"UnknownTopField", "camera.json", R"({"version": 1, "values": {}, "x": 1})", "",
                "unknown field \"x\""}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

// Every random draw's ends, found by their names in the table (not from the loader's own list):
// a low end above its high end is refused, naming the low key.
TEST(TuningFile, EveryMinAboveItsMaxIsRefused) {
  int pairs = 0;
  for (const TuningEntry& low : TuningTable()) {
    const std::string key = low.key;
    if (!key.ends_with("Min")) continue;
    // Swaps the last three letters: "course.legSpacingMin" looks for "course.legSpacingMax".
    const std::string highKey = key.substr(0, key.size() - 3) + "Max";
    const TuningEntry* high = nullptr;
    for (const TuningEntry& e : TuningTable())
      if (highKey == e.key) high = &e;
    ASSERT_NE(high, nullptr) << key << " has no " << highKey;
    // The arrays handed to Store below hold one number each, so a vector entry would be read past
    // their end.
    ASSERT_EQ(low.components(), 1) << key;
    ++pairs;
    // The low end at the top of its range, the high end at the bottom of its own.
    ASSERT_GT(low.max, high->min) << key << " cannot be set above " << highKey;
    TuningValues t = DefaultTuning();
    // Both numbers lie inside their own key's range, so the order of the two is the only thing
    // left to refuse.
    const double lowParts[1] = {low.max}, highParts[1] = {high->min};
    low.Store(lowParts, t);
    high->Store(highParts, t);
    const std::string name = key.substr(0, key.find('.')) + ".json";
    TuningValues out = DefaultTuning();
    std::string error;
    EXPECT_FALSE(TuningFiles::Parse(TuningFiles::Write(name, t), name, out, error)) << key;
    EXPECT_NE(error.find("\"" + key + "\": "), std::string::npos) << error;
    EXPECT_NE(error.find("is above \"" + highKey + "\""), std::string::npos) << error;
    // Parse must leave its output alone when it refuses, not keep the keys it had read before the
    // fault.
    EXPECT_EQ(DifferingKeys(out, DefaultTuning()), "") << key;
    // Equal ends are one value, not a fault.
    high->Store(lowParts, t);
    // Skipped where the low key's top lies beyond the high key's range, since the file would then
    // be refused for the range and say nothing about equal ends.
    if (low.max <= high->max) {
      EXPECT_TRUE(TuningFiles::Parse(TuningFiles::Write(name, t), name, out, error)) << error;
    }
  }
  // Keeps the test from passing on an empty loop if the naming of the keys changes. More pairs are
  // fine.
  EXPECT_GE(pairs, 14);
}

// Text no tuning file holds: each is refused with a short message, and nothing of it applies.
TEST(TuningFile, HostileTextIsRefusedWithAShortMessage) {
  const std::string deep(100000, '[');
  const std::string shut(100000, ']');
  const std::string longName(200000, 'x');
  std::string manyKeys = "{\"version\": 1, \"values\": {";
  // The keys k0 to k59999 are all different, so only the closing k7 repeats. Comparing every pair
  // would take about 1.8 billion comparisons. The keys are unknown as well, so the duplicate has
  // to be reported ahead of that.
  for (int i = 0; i < 60000; ++i) manyKeys += "\"k" + std::to_string(i) + "\": 1, ";
  manyKeys += "\"k7\": 1}}";
  std::string deepObjects;
  // Every brace is closed again after the loop, which makes this well-formed JSON whose only fault
  // at this stage is its depth.
  for (int i = 0; i < 50000; ++i) deepObjects += "{\"a\": ";
  deepObjects += "1" + std::string(50000, '}');
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  };
  // A valid file as the base, so that in the trailing case the added NUL byte is the only thing
  // wrong.
  const std::string good = TuningFiles::Write("razor.json", DefaultTuning());
  // The unclosed brackets must be refused for depth, not for the missing end, so reading has to
  // stop at the limit. The long key is expected with its name cut off by dots, since quoting all
  // 200000 letters would break the length check below.
  const Case cases[] = {
      {"deep version", "{\"version\": " + deep + shut + ", \"values\": {}}",
       "nested deeper than 16 levels (in \"version\")"},
      {"deep value",
       "{\"version\": 1, \"values\": {\"razor.speed\": {\"value\": " + deep + shut + "}}}",
       "nested deeper than 16 levels (in \"values\" > \"razor.speed\" > \"value\")"},
      {"deep objects", deepObjects, "nested deeper than 16 levels (in \"a\" > \"a\""},
      {"unclosed deep", deep, "nested deeper than"},
      {"long version", "{\"version\": \"" + longName + "\", \"values\": {}}", "is not supported"},
      {"long key", "{\"version\": 1, \"values\": {\"" + longName + "\": {\"value\": 1}}}",
       "...\": unknown key"},
      {"long top field", "{\"version\": 1, \"" + longName + "\": 1}", "unknown field"},
      {"many keys, the last one twice", manyKeys, "\"k7\" is given twice (in \"values\")"},
      {"trailing NUL", good + std::string(1, '\0'), "NUL byte at offset"},
      {"NUL then more", good.substr(0, good.size() - 3) + std::string(1, '\0') + "}}\n",
       "NUL byte at offset"},
  };
  for (const Case& c : cases) {
    TuningValues out = DefaultTuning();
    std::string error;
    EXPECT_FALSE(TuningFiles::Parse(c.text, "razor.json", out, error)) << c.name;
    // Prints at most 300 characters, so an overlong message does not flood the test output when
    // this fails.
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.name << ": " << error.substr(0, 300);
    EXPECT_LT(error.size(), 200u) << c.name;
    EXPECT_EQ(DifferingKeys(out, DefaultTuning()), "") << c.name;
  }
}

TEST(TuningFolder, ARefusedFileKeepsTheValuesItIsGiven) {
  // As on a reload: the values in use stay for a refused file.
  TuningDir dir;
  ASSERT_TRUE(dir.ok());
  // Out of range, so camera.json is refused as a whole, while razor.json stays good.
  dir.Set("camera.levelFov", "500");
  dir.Set("razor.speed", "12");
  TuningValues inUse = DefaultTuning(), t{};
  inUse.camera.levelPitch = 41.f;
  inUse.razor.speed = 30.f;
  const TuningFiles::Result r = TuningFiles::Load(dir.path(), inUse, t);
  EXPECT_FALSE(r.ok);
  // The refused file holds the default pitch, so 41 can only have come from the values in use.
  EXPECT_EQ(t.camera.levelPitch, 41.f);
  EXPECT_EQ(t.camera.levelFov, 52.f);
  // A good file wins over the values in use: 12 from the file, not the 30 passed in.
  EXPECT_EQ(t.razor.speed, 12.f);
}

// The loader goes on after a refused file and gives one error for each, with razor.json ahead of
// final.json.
TEST(TuningFolder, EveryBadFileIsReportedInOneLoad) {
  TuningDir dir;
  ASSERT_TRUE(dir.ok());
  dir.Set("razor.speed", "-1");
  dir.Set("final.spatulaSpeed", "\"x\"");
  TuningValues t = DefaultTuning();
  const TuningFiles::Result r = TuningFiles::Load(dir.path(), DefaultTuning(), t);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_NE(r.errors[0].find("razor.speed"), std::string::npos);
  EXPECT_NE(r.errors[1].find("final.spatulaSpeed"), std::string::npos);
}

TEST(TuningFolder, AFileThatIsNotAFileIsRefused) {
  TuningDir dir;
  ASSERT_TRUE(dir.ok());
  // The file has to go first, because a directory cannot be created where a file of that name
  // exists. The path then exists but cannot be read as a file, which must be an error and not
  // count as a missing file.
  std::filesystem::remove(dir.File("razor.json"));
  std::filesystem::create_directory(dir.File("razor.json"));
  TuningValues t = DefaultTuning();
  const TuningFiles::Result r = TuningFiles::Load(dir.path(), DefaultTuning(), t);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("razor.json: is not a regular file"), std::string::npos)
      << r.errors[0];
}

}  // namespace
}  // namespace game
