/*
 * Buffers one row per finished frame and writes it as CSV some frames later, since GPU times
 * arrive after the frame they measure. OnFrameBegin and OnFrameEnd bracket a frame; the end call
 * builds the row, gives a returned GPU result to the waiting row it matches, then writes the rows
 * that have waited long enough. Written rows stay in memory, because the closing summary is
 * computed from them. A null file handle marks a closed object, and written_ separates rows in the
 * file from rows still waiting.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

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
  // The column order here must match WriteRow, which walks the same stages and phases.
  std::fputs("frame,scene", f);
  for (size_t s = 0; s < kStages; ++s)
    std::fprintf(f, ",%s_us", eng::FrameStageName(static_cast<eng::FrameStage>(s)));
  std::fputs(",total_us,fixed_steps,allocations", f);
  for (int p = 0; p < kPhases; ++p)
    std::fprintf(f, ",gpu_%s_us", eng::DrawPhaseName(static_cast<eng::DrawPhase>(p)));
  std::fputs("\n", f);
  auto stats = std::unique_ptr<FrameStats>(new FrameStats(f, path));
  // Room for 65536 rows, about 18 minutes at 60 frames a second, before the vector has to grow and
  // copy them.
  stats->rows_.reserve(1 << 16);
  return stats;
}

bool FrameStats::Close() {
  if (!file_) return true;
  // The last rows are still waiting for GPU times; they go out now, with empty cells where none
  // came.
  for (size_t i = written_; i < rows_.size(); ++i) WriteRow(i);
  const bool failed = std::ferror(file_) != 0;
  const int err = errno;
  const bool closeFailed = std::fclose(file_) != 0;
  // From here a second Close, the destructor's included, returns true without another summary, and
  // OnFrameEnd ignores further frames.
  file_ = nullptr;
  PrintSummary();
  if (!failed && !closeFailed) return true;
  std::fprintf(stderr, "--frame-stats: could not write all of %s: %s\n", path_.c_str(),
               std::strerror(closeFailed ? errno : err));
  return false;
}

FrameStats::~FrameStats() { Close(); }

void FrameStats::WatchGpu(eng::RenderSystem* render) {
  render_ = render;
  if (render_) render_->EnableGpuTimes(true);
}

void FrameStats::OnFrameBegin() { allocationsAtBegin_ = eng::ThreadAllocationCount(); }

void FrameStats::OnFrameEnd(const eng::FrameTimes& t) {
  if (!file_) return;
  // Read before anything here can allocate.
  const uint64_t allocations = eng::ThreadAllocationCount() - allocationsAtBegin_;
  int64_t total = 0;
  size_t heaviest = 0;
  for (size_t s = 0; s < kStages; ++s) {
    total += t.ns[s];
    // Strictly greater, so the earlier stage wins a tie.
    if (t.ns[s] > t.ns[heaviest]) heaviest = s;
  }
  Row row{t.frame, total, static_cast<eng::FrameStage>(heaviest), allocations, t, {}, {}, 0};
  std::snprintf(row.scene, sizeof row.scene, "%s", t.scene);
  row.times.scene = nullptr;
  for (double& ms : row.gpuMs) ms = -1.0;
  if (render_) row.drawn = render_->framesDrawn();
  rows_.push_back(row);
  // The times belong to the frame whose draw the renderer counted as gpu.frame: the first waiting
  // row with that count (a frame that was not drawn keeps the count of the one before).
  eng::GLRenderer::GpuTimes gpu;
  // The search starts at written_, so a result for a row already in the file is dropped. At most
  // nine rows are waiting here: the eight allowed to lag and the one just added.
  if (render_ && render_->gpuTimes(gpu))
    for (size_t i = written_; i < rows_.size(); ++i)
      if (rows_[i].drawn == gpu.frame) {
        for (int p = 0; p < kPhases; ++p) rows_[i].gpuMs[p] = gpu.ms[p];
        break;
      }
  while (rows_.size() - written_ > kGpuLag) WriteRow(written_);
}

void FrameStats::WriteRow(size_t i) {
  const Row& r = rows_[i];
  const eng::FrameTimes& t = r.times;
  std::fprintf(file_, "%d,%s", t.frame, r.scene);
  for (size_t s = 0; s < kStages; ++s)
    std::fprintf(file_, ",%.3f", static_cast<double>(t.ns[s]) / 1e3);
  std::fprintf(file_, ",%.3f,%d,%llu", static_cast<double>(r.totalNs) / 1e3, t.fixedSteps,
               static_cast<unsigned long long>(r.allocations));
  for (double ms : r.gpuMs) {
    // An unknown time still writes its comma, which keeps the later columns in place.
    if (ms >= 0.0)
      std::fprintf(file_, ",%.3f", ms * 1e3);
    else
      std::fputs(",", file_);
  }
  std::fputs("\n", file_);
  // Moves the waiting range on, which ends the loop in OnFrameEnd; rows must therefore be written
  // in index order.
  written_ = i + 1;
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
  // With the launch frame alone, worst is null and the size() - 1 below would wrap around.
  if (totals.empty()) return;
  std::sort(totals.begin(), totals.end());
  auto at = [&](double q) {
    // Rounds to the nearest rank: with 100 totals, 0.5 gives 49.5 + 0.5, index 50, and 0.99 gives
    // 98.01 + 0.5, index 98.
    size_t i = static_cast<size_t>(q * static_cast<double>(totals.size() - 1) + 0.5);
    return totals[std::min(i, totals.size() - 1)];
  };
  std::printf("after it: median %.3f ms, p99 %.3f ms, worst %.3f ms (frame %d, stage %s)\n",
              Ms(at(0.5)), Ms(at(0.99)), Ms(worst->totalNs), worst->frame,
              eng::FrameStageName(worst->heaviest));
  std::printf("after it: %zu frames over %.2f ms; %llu allocations in %zu frames\n", over,
              Ms(kBudgetNs), static_cast<unsigned long long>(allocations), allocating);
  // The GPU phases, over the frames whose timer queries came back.
  std::vector<double> gpu;
  gpu.reserve(rows_.size());
  std::string line;
  for (int p = 0; p < kPhases; ++p) {
    gpu.clear();
    for (size_t i = 1; i < rows_.size(); ++i)
      if (rows_[i].gpuMs[p] >= 0.0) gpu.push_back(rows_[i].gpuMs[p]);
    // A phase without a single known time is left out of the line.
    if (gpu.empty()) continue;
    std::sort(gpu.begin(), gpu.end());
    char cell[64];
    std::snprintf(cell, sizeof cell, "%s %s %.3f", line.empty() ? "" : ",",
                  eng::DrawPhaseName(static_cast<eng::DrawPhase>(p)), gpu[gpu.size() / 2]);
    line += cell;
  }
  if (!line.empty()) std::printf("gpu median ms per phase:%s\n", line.c_str());
}

}  // namespace app
