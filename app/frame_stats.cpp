#include "app/frame_stats.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/alloc_count.h"
#include "platform/io/storage.h"

namespace app {

namespace {
constexpr size_t kStages = static_cast<size_t>(eng::FrameStage::Count);

double Ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }
}  // namespace

std::unique_ptr<FrameStats> FrameStats::Open(const std::string& path) {
  std::string error;
  std::FILE* f = eng::Storage::OpenOutputFile(path, error);
  if (!f) {
    std::fprintf(stderr, "--frame-stats: %s\n", error.c_str());
    return nullptr;
  }
  std::fputs("frame,scene", f);
  for (size_t s = 0; s < kStages; ++s)
    std::fprintf(f, ",%s_us", eng::FrameStageName(static_cast<eng::FrameStage>(s)));
  std::fputs(",total_us,fixed_steps,allocations\n", f);
  auto stats = std::unique_ptr<FrameStats>(new FrameStats(f, path));
  stats->rows_.reserve(1 << 16);
  return stats;
}

bool FrameStats::Close() {
  if (!file_) return true;
  const bool failed = std::ferror(file_) != 0;
  const int err = errno;
  const bool closeFailed = std::fclose(file_) != 0;
  file_ = nullptr;
  PrintSummary();
  if (!failed && !closeFailed) return true;
  std::fprintf(stderr, "--frame-stats: could not write all of %s: %s\n", path_.c_str(),
               std::strerror(closeFailed ? errno : err));
  return false;
}

FrameStats::~FrameStats() { Close(); }

void FrameStats::OnFrameBegin() { allocationsAtBegin_ = eng::ThreadAllocationCount(); }

void FrameStats::OnFrameEnd(const eng::FrameTimes& t) {
  if (!file_) return;
  // Read before anything here can allocate.
  const uint64_t allocations = eng::ThreadAllocationCount() - allocationsAtBegin_;
  int64_t total = 0;
  size_t heaviest = 0;
  for (size_t s = 0; s < kStages; ++s) {
    total += t.ns[s];
    if (t.ns[s] > t.ns[heaviest]) heaviest = s;
  }
  std::fprintf(file_, "%d,%s", t.frame, t.scene);
  for (size_t s = 0; s < kStages; ++s)
    std::fprintf(file_, ",%.3f", static_cast<double>(t.ns[s]) / 1e3);
  std::fprintf(file_, ",%.3f,%d,%llu\n", static_cast<double>(total) / 1e3, t.fixedSteps,
               static_cast<unsigned long long>(allocations));
  rows_.push_back(Row{t.frame, total, static_cast<eng::FrameStage>(heaviest), allocations});
}

void FrameStats::PrintSummary() const {
  if (rows_.empty()) {
    std::printf("frame stats: no frames\n");
    return;
  }
  // The launch frame (the first) builds the first scene; the figures leave it out.
  std::vector<int64_t> totals;
  totals.reserve(rows_.size());
  const Row* worst = nullptr;
  size_t over = 0, allocating = 0;
  uint64_t allocations = 0;
  for (size_t i = 1; i < rows_.size(); ++i) {
    const Row& r = rows_[i];
    totals.push_back(r.totalNs);
    if (!worst || r.totalNs > worst->totalNs) worst = &r;
    if (r.totalNs > kBudgetNs) ++over;
    if (r.allocations > 0) ++allocating;
    allocations += r.allocations;
  }
  std::printf("frame stats: %zu frames; launch frame %.3f ms, %llu allocations\n", rows_.size(),
              Ms(rows_[0].totalNs), static_cast<unsigned long long>(rows_[0].allocations));
  if (totals.empty()) return;
  std::sort(totals.begin(), totals.end());
  auto at = [&](double q) {
    size_t i = static_cast<size_t>(q * static_cast<double>(totals.size() - 1) + 0.5);
    return totals[std::min(i, totals.size() - 1)];
  };
  std::printf("after it: median %.3f ms, p99 %.3f ms, worst %.3f ms (frame %d, stage %s)\n",
              Ms(at(0.5)), Ms(at(0.99)), Ms(worst->totalNs), worst->frame,
              eng::FrameStageName(worst->heaviest));
  std::printf("after it: %zu frames over %.2f ms; %llu allocations in %zu frames\n", over,
              Ms(kBudgetNs), static_cast<unsigned long long>(allocations), allocating);
}

}  // namespace app
