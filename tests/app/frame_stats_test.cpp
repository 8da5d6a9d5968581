// The --frame-stats file and summary, fed known frame times: each line's total is the sum of
// every stage, and the summary's figures leave the launch frame out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/frame_stats.h"
#include "tests/io/temp_dir.h"

namespace app {
namespace {

constexpr size_t kStages = static_cast<size_t>(eng::FrameStage::Count);

// One frame whose stage s took (s + 1) * unit nanoseconds, so that leaving any stage out of the
// total shows.
eng::FrameTimes Frame(int n, int64_t unit) {
  eng::FrameTimes t;
  t.frame = n;
  t.scene = "level";
  for (size_t s = 0; s < kStages; ++s) t.ns[s] = static_cast<int64_t>(s + 1) * unit;
  t.fixedSteps = 1;
  return t;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.emplace_back();  // an empty last cell
  return cells;
}

TEST(FrameStats, EachLineTotalsEveryStageAndTheSummaryLeavesTheLaunchFrameOut) {
  testutil::TempDir dir;
  const std::string csv = dir / "stats.csv";
  testing::internal::CaptureStdout();
  {
    std::unique_ptr<FrameStats> stats = FrameStats::Open(csv);
    ASSERT_NE(stats, nullptr);
    // The launch frame: 55 ms in all (1 ms x (1 + 2 + ... + 10)), far over everything after it.
    stats->OnFrameBegin();
    stats->OnFrameEnd(Frame(1, 1000000));
    // Then 20 frames of 55 us, one of 110 us (frame 12).
    for (int f = 2; f <= 22; ++f) {
      stats->OnFrameBegin();
      stats->OnFrameEnd(Frame(f, f == 12 ? 2000 : 1000));
    }
  }
  const std::string summary = testing::internal::GetCapturedStdout();

  const std::string text = testutil::ReadBytes(csv);
  std::stringstream lines(text);
  std::string header;
  std::getline(lines, header);
  const std::vector<std::string> names = Split(header);
  // Then one column of GPU time per drawing phase, empty where the frame had no timer queries.
  constexpr size_t kPhases = static_cast<size_t>(eng::DrawPhase::Count);
  ASSERT_EQ(names.size(), kStages + 5 + kPhases);
  EXPECT_EQ(names[kStages + 2], "total_us");
  EXPECT_EQ(names[kStages + 5], "gpu_clear_us");
  int rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    const std::vector<std::string> cells = Split(line);
    ASSERT_EQ(cells.size(), names.size()) << line;
    double sum = 0;
    for (size_t s = 0; s < kStages; ++s) sum += std::stod(cells[2 + s]);
    EXPECT_DOUBLE_EQ(std::stod(cells[kStages + 2]), sum) << line;
  }
  EXPECT_EQ(rows, 22);
  EXPECT_NE(text.find("\n1,level,1000.000,2000.000,"), std::string::npos);
  EXPECT_NE(text.find(",55000.000,1,"), std::string::npos) << "the launch frame's total";

  EXPECT_NE(summary.find("22 frames; launch frame 55.000 ms"), std::string::npos) << summary;
  EXPECT_NE(summary.find("median 0.055 ms"), std::string::npos) << summary;
  EXPECT_NE(summary.find("worst 0.110 ms (frame 12, stage draw)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("0 frames over"), std::string::npos) << summary;
}

}  // namespace
}  // namespace app
