// RivuloDescriptor: life cycle, resizing that keeps flags by position, bounds and log texts.
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/core/log.h"
#include "water/rivulo_descriptor.h"

using eng::LogCapture;
using eng::LogLevel;
using water::RivuloDescriptor;

namespace {

// Enabling first makes the default 50 x 50 array, which SetResolution then replaces with rx * rz
// flags, all free.
RivuloDescriptor Enabled(int rx, int rz) {
  RivuloDescriptor d;
  d.OnEnable();
  d.SetResolution(rx, rz);
  return d;
}

}  // namespace

TEST(RivuloDescriptor, NewDescriptorEnablesWith2500FreeSamples) {
  RivuloDescriptor d;
  EXPECT_FALSE(d.IsInitialized());
  EXPECT_EQ(d.FixedGridRef(), nullptr);
  d.OnEnable();
  EXPECT_TRUE(d.IsInitialized());
  ASSERT_NE(d.FixedGridRef(), nullptr);
  ASSERT_EQ(d.FixedGridRef()->size(), 2500u);
  for (uint8_t f : *d.FixedGridRef()) EXPECT_EQ(f, 0);
  EXPECT_EQ(d.MaxResolution(), 256);
}

// The flags a surface shares are read-only: only the descriptor's setters write them, and each
// write moves the version the surfaces watch.
static_assert(
    std::is_const_v<std::remove_reference_t<decltype(*RivuloDescriptor().FixedGridRef())>>);
// The operand of decltype is not evaluated, so the empty handle is never really dereferenced.
static_assert(std::is_const_v<std::remove_reference_t<decltype(*water::FixedGridHandle())>>);

TEST(RivuloDescriptor, EveryFlagWriterMovesTheVersion) {
  RivuloDescriptor d;
  d.OnEnable();
  d.SetResolution(4, 3);
  // Taken after SetResolution, which replaces the array, and kept for the whole test: a setter
  // that swapped the array instead of writing in place would leave this version still.
  const water::FixedGridHandle flags = d.FixedGridRef();
  uint64_t last = flags->version();
  // Only growth is required, not a step of one, since one call may write many flags. Moving last
  // forward makes each setter prove itself separately.
  auto expectMoved = [&](const char* what) {
    EXPECT_GT(flags->version(), last) << what;
    last = flags->version();
  };
  d.SetFixed(1, 1, true);
  expectMoved("SetFixed");
  EXPECT_EQ((*flags)[1 + 1 * 4], 1);
  d.FixBorders();
  expectMoved("FixBorders");
  EXPECT_EQ((*flags)[0], 1);
  d.SetAllFixStatus(false);
  expectMoved("SetAllFixStatus");
  for (uint8_t f : *flags) EXPECT_EQ(f, 0);
}

TEST(RivuloDescriptor, EnablingKeepsALoadedArray) {
  RivuloDescriptor d;
  d.OnEnable();
  d.SetFixed(3, 4, true);
  auto before = d.FixedGridRef();
  // Clears the initialized state but keeps the array, as after a load, so the next OnEnable must
  // not start with new flags.
  d.MarkLoaded();
  EXPECT_FALSE(d.IsInitialized());
  d.OnEnable();
  EXPECT_EQ(d.FixedGridRef(), before);
  EXPECT_TRUE(d.IsFixed(3, 4));
}

TEST(RivuloDescriptor, OutOfRangeResolutionIsClampedWithError) {
  RivuloDescriptor d;
  d.OnEnable();
  LogCapture log;
  // One side is too low and the other too high, yet a single line is logged for both. The array
  // follows the clamped sides: 2 * 256 = 512.
  d.SetResolution(1, 300);
  EXPECT_EQ(d.ResolutionX, 2);
  EXPECT_EQ(d.ResolutionZ, 256);
  EXPECT_EQ(d.FixedGridRef()->size(), 512u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text,
            "Rivulo - Descriptor resolution cannot be out of the range (2-256). Clamping.");
  log.Clear();
  d.SetResolution(256, 2);  // the limits themselves are fine
  EXPECT_TRUE(log.lines().empty());
}

TEST(RivuloDescriptor, ResizingKeepsFlagsByPositionAndFreesNewSamples) {
  RivuloDescriptor d = Enabled(4, 3);
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 3; ++z) d.SetFixed(x, z, (x + z) % 2 == 0);
  // One side grows while the other shrinks. (1, 1) moves from index 5 to 7, row z = 2 is dropped,
  // and columns 4 and 5 are new and must be free.
  d.SetResolution(6, 2);
  ASSERT_EQ(d.FixedGridRef()->size(), 12u);
  for (int x = 0; x < 6; ++x)
    for (int z = 0; z < 2; ++z)
      EXPECT_EQ(d.IsFixed(x, z), x < 4 && (x + z) % 2 == 0) << x << "," << z;
}

TEST(RivuloDescriptor, SetResolutionAlwaysReplacesTheArray) {
  RivuloDescriptor d = Enabled(5, 5);
  d.SetFixed(2, 2, true);
  auto before = d.FixedGridRef();
  d.SetResolution(5, 5);
  EXPECT_NE(d.FixedGridRef(), before);  // surfaces holding the old array keep it
  EXPECT_TRUE(d.IsFixed(2, 2));
}

TEST(RivuloDescriptor, SetFixedOutOfBounds) {
  struct Case {
    int x, z;
    bool warns;
  };
  // With 5 columns, (-1, 0) and (5, 4) fall on indices -1 and 25, one place outside 0 .. 24, and
  // are dropped silently. The others fall on 52, -6 and 27 and log a warning. No flag changes in
  // any case.
  const Case cases[] = {{-1, 0, false}, {7, 9, true}, {5, 4, false}, {-1, -1, true}, {2, 5, true}};
  for (const Case& c : cases) {
    RivuloDescriptor d = Enabled(5, 5);
    LogCapture log;
    d.SetFixed(c.x, c.z, true);
    for (uint8_t f : *d.FixedGridRef()) EXPECT_EQ(f, 0);
    if (c.warns) {
      ASSERT_EQ(log.lines().size(), 1u) << c.x << "," << c.z;
      EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
      EXPECT_EQ(log.lines()[0].text,
                "Rivulo - Cannot set the fixed status to the given sample. It is out of bounds. " +
                    std::to_string(c.x) + " - " + std::to_string(c.z));
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.x << "," << c.z;
    }
  }
}

TEST(RivuloDescriptor, IsFixedOutOfBoundsWarnsAndAnswersTrue) {
  RivuloDescriptor d = Enabled(5, 5);
  LogCapture log;
  // Index 5 + 0 * 5 would be a real entry, that of (0, 1), so the answer depends on x being
  // checked against its own side.
  EXPECT_TRUE(d.IsFixed(5, 0));
  EXPECT_TRUE(log.Contains(
      "Rivulo - Cannot get the fixed status to the given sample. It is out of bounds. 5 - 0",
      LogLevel::Warning));
  EXPECT_FALSE(d.IsFixed(4, 4));
}

TEST(RivuloDescriptor, FixBordersOn4x3) {
  RivuloDescriptor d = Enabled(4, 3);
  d.FixBorders();
  int count = 0;
  for (uint8_t f : *d.FixedGridRef()) count += f;
  // Of the 12 samples only (1, 1) and (2, 1) are not on an edge. Flags are 0 or 1, so their sum is
  // the number of fixed samples.
  EXPECT_EQ(count, 10);
  EXPECT_FALSE(d.IsFixed(1, 1));
  EXPECT_FALSE(d.IsFixed(2, 1));
  d.SetFixed(1, 1, true);
  d.FixBorders();
  EXPECT_TRUE(d.IsFixed(1, 1));  // other flags are left as they were
}

TEST(RivuloDescriptor, SetAllFixStatusAndSharedHandle) {
  RivuloDescriptor d = Enabled(3, 3);
  water::FixedGridHandle held = d.FixedGridRef();  // what a surface keeps
  d.SetAllFixStatus(true);
  for (uint8_t f : *held) EXPECT_EQ(f, 1);
  d.SetFixed(1, 1, false);
  // In a 3 x 3 grid (1, 1) is entry 1 + 1 * 3 = 4; the write is seen through the held handle
  // because the array is shared.
  EXPECT_EQ((*held)[4], 0);
  d.UpdateFixedGrid(false);  // a new array: the held one no longer follows
  d.SetFixed(0, 0, false);
  // The descriptor's own (0, 0) is free now, so a holder must fetch the handle again after the
  // array is replaced.
  EXPECT_EQ((*held)[0], 1);
}

TEST(RivuloDescriptor, RepairBringsADirectlyWrittenResolutionBack) {
  RivuloDescriptor d = Enabled(4, 4);
  d.SetFixed(1, 2, true);
  // The array keeps its 16 flags while the fields now ask for 300 * 5, which is the mismatch
  // SatisfiesInvariants reports.
  d.ResolutionX = 300;  // written without SetResolution
  d.ResolutionZ = 5;
  EXPECT_FALSE(d.SatisfiesInvariants());
  LogCapture log;
  EXPECT_TRUE(d.Repair("Pool"));
  EXPECT_TRUE(d.SatisfiesInvariants());
  EXPECT_EQ(d.ResolutionX, 256);
  EXPECT_EQ(d.ResolutionZ, 5);
  // The flag moves from index 1 + 2 * 4 = 9 to 1 + 2 * 256 = 513, which needs the old width of 4
  // although ResolutionX no longer holds it.
  EXPECT_TRUE(d.IsFixed(1, 2));  // kept by position from the 4 x 4 array
  EXPECT_TRUE(log.Contains("Rivulo - Descriptor resolution cannot be out of the range (2-256)",
                           LogLevel::Error));
  // The warning quotes the sides as they were written, before clamping.
  EXPECT_TRUE(
      log.Contains("Rivulo - (Pool) Descriptor resolution 300 x 5 was not set", LogLevel::Warning));
  log.Clear();
  // The result tells whether anything had to be changed, so a second call returns false and logs
  // nothing.
  EXPECT_FALSE(d.Repair("Pool"));
  EXPECT_TRUE(log.lines().empty());
}

TEST(RivuloDescriptor, RepairGivesANeverEnabledDescriptorFreeFlags) {
  RivuloDescriptor d;
  // Both sides are within the limits, so the missing array is all there is to repair and no
  // clamping line may appear.
  d.ResolutionX = 3;
  d.ResolutionZ = 4;
  LogCapture log;
  EXPECT_TRUE(d.Repair("Pool"));
  ASSERT_NE(d.FixedGridRef(), nullptr);
  EXPECT_EQ(d.FixedGridRef()->size(), 12u);
  EXPECT_TRUE(
      log.Contains("Rivulo - (Pool) Descriptor has no fixed samples yet", LogLevel::Warning));
  EXPECT_FALSE(log.Contains("Clamping."));
}
