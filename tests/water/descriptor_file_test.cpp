// Saved descriptors and surface settings: round trips, and bad or mismatched files that leave
// the target untouched with a clear error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "tests/io/temp_dir.h"
#include "water/descriptor_file.h"

using water::DescriptorFile;
using water::RivuloDescriptor;
using water::SurfaceSettings;

// Compares descriptors and surface settings before and after a trip through JSON text or a file on
// disk, and checks what the loaders do with input they refuse. The load functions return a bool
// and fill a target and an error string passed to them. Rejection tests first give the target a
// recognizable state, then look for that state after the failed call, so a loader that wrote
// fields before finishing its checks would be caught. Settings take a separate path with its own
// format name, and one test follows them on into a grid, where out-of-range values are corrected.
TEST(DescriptorFile, RoundTripKeepsResolutionFlagsAndColours) {
  RivuloDescriptor d;
  d.OnEnable();
  // Unequal sides make a swap of X and Z visible: 4 by 3 read back as 3 by 4 fails the checks
  // below.
  d.SetResolution(4, 3);
  d.SetFixed(1, 2, true);
  d.SetFixed(3, 0, true);
  // 0.5 and 0.25 have exact binary forms, so the colour can be compared with plain equality after
  // the trip through decimal text.
  d.fixedColor = {0.5f, 0.25f, 0, 1};
  RivuloDescriptor back;
  std::string error;
  ASSERT_TRUE(DescriptorFile::Load(DescriptorFile::Save(d), back, error)) << error;
  EXPECT_EQ(back.ResolutionX, 4);
  EXPECT_EQ(back.ResolutionZ, 3);
  EXPECT_FALSE(back.IsInitialized());  // loaded, not yet enabled
  ASSERT_NE(back.FixedGridRef(), nullptr);
  EXPECT_EQ(*back.FixedGridRef(), *d.FixedGridRef());
  EXPECT_EQ(back.fixedColor, d.fixedColor);
  back.OnEnable();
  EXPECT_TRUE(back.IsFixed(1, 2));
  back.SetResolution(5, 3);  // resizing after a load keeps the flags by position
  EXPECT_TRUE(back.IsFixed(1, 2));
  EXPECT_TRUE(back.IsFixed(3, 0));
}

// A file may omit fixedGrid. Loading then leaves the grid pointer null, and OnEnable creates the
// flags at the loaded size, 6 * 2 = 12, so the pointer must not be dereferenced between the two
// calls.
TEST(DescriptorFile, WithoutFlagsTheDescriptorGetsThemWhenEnabled) {
  RivuloDescriptor d;
  std::string error;
  ASSERT_TRUE(DescriptorFile::Load(
      R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 6, "ResolutionZ": 2})", d,
      error));
  EXPECT_EQ(d.FixedGridRef(), nullptr);
  d.OnEnable();
  EXPECT_EQ(d.FixedGridRef()->size(), 12u);
}

TEST(DescriptorFile, BadFilesAreRejectedAndLeaveTheDescriptorAlone) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Cases run from syntax through format and version to single fields. Over-long format names are
  // quoted with their first 40 characters and "...". The flag 18446744073709551617 is 2^64 + 1,
  // which would wrap to 1 and pass as a valid flag. Entry numbers in messages count from 0, so
  // entry 3 is the fourth flag.
  const Case cases[] = {
      {"{nope", "not valid JSON"},
      {"[1, 2]", "one JSON object"},
      {R"({"version": 1})", "missing \"format\""},
      {R"({"format": "rivulo-surface", "version": 1})", "is a \"rivulo-surface\" file"},
      {R"({"format": "rivulo-descriptor-with-a-name-far-longer-than-any-format-has", "version": 1})",
       "is a \"rivulo-descriptor-with-a-name-far-longer...\" file"},
      {R"({"format": "rivulo-descriptor", "version": 7, "ResolutionX": 3, "ResolutionZ": 3})",
       "unsupported version 7"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionZ": 3})",
       "missing \"ResolutionX\""},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 1, "ResolutionZ": 3})",
       "outside 2 .. 256"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": "3", "ResolutionZ": 3})",
       "must be a 32-bit integer"},
      // 2^64 - 1 and 2^63: beyond any 64-bit signed integer, never read as -1 or INT64_MIN.
      {R"({"format": "rivulo-descriptor", "version": 18446744073709551615, "ResolutionX": 3,
           "ResolutionZ": 3})",
       "\"version\" must be a 32-bit integer"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 18446744073709551615,
           "ResolutionZ": 3})",
       "\"ResolutionX\" must be a 32-bit integer"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 3,
           "ResolutionZ": 9223372036854775808})",
       "\"ResolutionZ\" must be a 32-bit integer"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 2, "ResolutionZ": 2,
           "fixedGrid": [0, 1, 0, 18446744073709551617]})",
       "entry 3 must be 0 or 1"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 2, "ResolutionZ": 2,
           "fixedGrid": [0, 1, 0, -1]})",
       "entry 3 must be 0 or 1"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 2, "ResolutionZ": 2,
           "fixedGrid": [0, 1, 0]})",
       "must hold 4 flags"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 2, "ResolutionZ": 2,
           "fixedGrid": [0, 1, 0, 2]})",
       "entry 3 must be 0 or 1"},
      {R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 2, "ResolutionZ": 2,
           "fixedColor": [1, 2]})",
       "array of 4 numbers"},
  };
  for (const Case& c : cases) {
    // A new descriptor for each case keeps one case's outcome from hiding or causing another's.
    RivuloDescriptor d;
    d.OnEnable();
    d.SetFixed(2, 2, true);
    // Kept to compare the pointer itself later: a failed load must not even swap in a new grid
    // with equal contents.
    auto flags = d.FixedGridRef();
    std::string error;
    EXPECT_FALSE(DescriptorFile::Load(c.text, d, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // 50 is the size a descriptor has before any SetResolution. The sizes in the cases are 1, 2 or
    // 3, so a partly applied file would show here.
    EXPECT_EQ(d.ResolutionX, 50);
    EXPECT_TRUE(d.IsInitialized());
    EXPECT_EQ(d.FixedGridRef(), flags);
  }
}

TEST(SurfaceSettingsFile, RoundTripAndPartialFiles) {
  SurfaceSettings s;
  s.substeps = 3;
  s.damping = 1.5f;
  s.waveSmoothness = 0.25f;
  s.width = 4;
  s.showLogMessages = true;
  SurfaceSettings back;
  std::string error;
  ASSERT_TRUE(DescriptorFile::LoadSettings(DescriptorFile::SaveSettings(s), back, error));
  EXPECT_EQ(back.substeps, 3);
  EXPECT_EQ(back.damping, 1.5f);
  EXPECT_EQ(back.waveSmoothness, 0.25f);
  EXPECT_EQ(back.width, 4.f);
  EXPECT_TRUE(back.showLogMessages);
  // Loads into the object that still holds substeps 3 from the first load. Keys missing from the
  // file fall back to the defaults instead of keeping the target's old values.
  ASSERT_TRUE(DescriptorFile::LoadSettings(R"({"format": "rivulo-surface", "version": 1,
      "damping": 2})",
                                           back, error));
  EXPECT_EQ(back.damping, 2.f);
  EXPECT_EQ(back.substeps, 1);  // left out: the default
}

// Colours are numbers a 32-bit float holds: 1e300 would read as infinity.
TEST(DescriptorFile, ColoursOutsideTheFloatRangeAreRejected) {
  // The first two are finite as doubles but beyond the float limit of about 3.4e38, one on each
  // side of zero; the third has a string where a number belongs.
  for (const char* colour : {"[1e300, 0, 0, 1]", "[0, -1e39, 0, 1]", "[0, 0, 0, \"1\"]"}) {
    const std::string text =
        std::string(R"({"format": "rivulo-descriptor", "version": 1, "ResolutionX": 2, )") +
        R"("ResolutionZ": 2, "defaultColor": )" + colour + "}";
    RivuloDescriptor d;
    d.defaultColor = eng::Color(0.5f, 0.5f, 0.5f, 1);
    std::string error;
    EXPECT_FALSE(DescriptorFile::Load(text, d, error)) << colour;
    EXPECT_NE(error.find("\"defaultColor\" must be an array of 4 finite numbers"),
              std::string::npos)
        << error;
    EXPECT_EQ(d.defaultColor.r, 0.5f);
  }
}

TEST(SurfaceSettingsFile, BadValuesAreRejected) {
  // In order: a string for a number, a fraction for an integer, 2^64 - 1 for an integer, a width
  // too large for a float, a number for a bool, and the other format's name.
  const char* bad[] = {
      R"({"format": "rivulo-surface", "version": 1, "damping": "high"})",
      R"({"format": "rivulo-surface", "version": 1, "substeps": 1.5})",
      R"({"format": "rivulo-surface", "version": 1, "substeps": 18446744073709551615})",
      R"({"format": "rivulo-surface", "version": 1, "width": 1e300})",
      R"({"format": "rivulo-surface", "version": 1, "drawGrid": 1})",
      R"({"format": "rivulo-descriptor", "version": 1})",
  };
  for (const char* text : bad) {
    SurfaceSettings s;
    s.damping = 9;
    std::string error;
    EXPECT_FALSE(DescriptorFile::LoadSettings(text, s, error)) << text;
    // Only the presence of a message is required here, so its wording can change without breaking
    // this test.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.damping, 9.f);
  }
}

TEST(SurfaceSettingsFile, ApplyingValidatesTheSettings) {
  water::SurfaceGrid g;
  SurfaceSettings s;
  s.substeps = 0;
  s.propagationSpeed = -2;
  s.verticalPushScale = -1;
  s.horizontalPushScale = -1;
  s.interactorSpeedClamp = -5;
  s.damping = -1;  // not corrected
  s.width = 0;
  // Corrections happen on applying, not on loading. Substeps rises to 1 because the fixed time
  // step is divided by it, and width rises to 0.001 so that the sample spacing, a divisor in the
  // wave formula, stays above zero.
  g.ApplySettingValues(s);
  EXPECT_EQ(g.substeps, 1);
  EXPECT_EQ(g.propagationSpeed, 0.f);
  EXPECT_EQ(g.verticalPushScale, 0.f);
  EXPECT_EQ(g.horizontalPushScale, 0.f);
  EXPECT_EQ(g.interactorSpeedClamp, 0.f);
  EXPECT_EQ(g.damping, -1.f);
  EXPECT_EQ(g.Settings().width, 0.001f);
}

TEST(DescriptorFile, FilesOnDiskRoundTripAndNameTheFileInErrors) {
  // File names are appended directly, which relies on this path ending in a separator.
  const std::string dir = testing::TempDir();
  RivuloDescriptor d;
  d.OnEnable();
  d.SetResolution(3, 4);
  // Comes after SetResolution so that the borders marked are those of the 3 by 4 grid being saved.
  d.FixBorders();
  std::string error;
  ASSERT_TRUE(DescriptorFile::SaveDescriptorFile(dir + "pond.json", d, error)) << error;
  RivuloDescriptor back;
  ASSERT_TRUE(DescriptorFile::LoadDescriptorFile(dir + "pond.json", back, error)) << error;
  EXPECT_EQ(*back.FixedGridRef(), *d.FixedGridRef());
  SurfaceSettings s;
  s.damping = 4;
  ASSERT_TRUE(DescriptorFile::SaveSettingsFile(dir + "pond-surface.json", s, error)) << error;
  // The wrong kind of file, and a missing one, are refused with the path in the message.
  EXPECT_FALSE(DescriptorFile::LoadDescriptorFile(dir + "pond-surface.json", back, error));
  EXPECT_NE(error.find("pond-surface.json: this is a \"rivulo-surface\" file"), std::string::npos)
      << error;
  // Passes the settings that already hold damping 4, so the check below also shows that a missing
  // file leaves them unchanged.
  EXPECT_FALSE(DescriptorFile::LoadSettingsFile(dir + "missing.json", s, error));
  EXPECT_NE(error.find("missing.json"), std::string::npos);
  EXPECT_EQ(s.damping, 4.f);
  // A folder that cannot exist (its parent is a file) is refused, not created.
  ASSERT_TRUE(DescriptorFile::SaveToFile(dir + "plain-file", "x", error)) << error;
  EXPECT_FALSE(DescriptorFile::SaveDescriptorFile(dir + "plain-file/x.json", d, error));
  EXPECT_NE(error.find("plain-file/x.json"), std::string::npos) << error;
}

// A save that fails half way (here at the file size limit) keeps the previous file whole and
// leaves no temporary file beside it, and the message names the file.
TEST(DescriptorFile, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  // A directory of its own, so that the listing at the end shows nothing but what the saves left
  // behind.
  const testutil::TempDir dir;
  const std::string path = dir / "pond.json";
  RivuloDescriptor d;
  d.OnEnable();
  d.SetResolution(3, 4);
  std::string error;
  ASSERT_TRUE(DescriptorFile::SaveDescriptorFile(path, d, error)) << error;
  const std::string before = testutil::ReadBytes(path);
  // 1600 flags instead of 12 push the new text well past the limit set below.
  d.SetResolution(40, 40);  // a much longer file
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. With it ignored, a write past the limit fails with an
  // error that the save can report.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers only the soft limit, which can be raised again afterwards. The 16 spare bytes let
  // writing begin and then fail part way.
  small.rlim_cur = before.size() + 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is stored and checked only after the limit and handler are restored, so a failed
  // check cannot leave later tests running under the small limit.
  const bool ok = DescriptorFile::SaveDescriptorFile(path, d, error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("pond.json"), std::string::npos) << error;
  EXPECT_EQ(testutil::ReadBytes(path), before);
  EXPECT_EQ(testutil::Listing(dir.path()), (std::vector<std::string>{"pond.json"}));
}
