// FrameStats: the --frame-stats file. Watches the engine's frames and writes one CSV line per
// frame (frame number, scene, the CPU time of each stage in microseconds, the whole frame, the
// fixed steps run and the heap allocations the engine's thread made, then the GPU time of each
// drawing phase where the context has timer queries: those come back a few frames late and are
// written on the line of the frame they belong to, empty where unknown), then prints a summary
// (median, p99 and the worst frame with its heaviest stage; the GPU phases' medians) when it
// closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/frame_observer.h"
#include "platform/render/render_system.h"

namespace app {

class FrameStats : public eng::FrameObserver {
 public:
  // Null (with the reason on standard error) when the file cannot be created or is not a
  // regular file (a FIFO or a device is refused, never waited on).
  static std::unique_ptr<FrameStats> Open(const std::string& path);
  // Closes the file and prints the summary to standard output (once); false, with the reason on
  // standard error, when some of the file could not be written.
  bool Close();
  ~FrameStats() override;  // closes, if Close has not

  // Reads the drawing phases' GPU times from `render` (turning them on) from now on; not owned.
  void WatchGpu(eng::RenderSystem* render);

  void OnFrameBegin() override;
  void OnFrameEnd(const eng::FrameTimes& times) override;

  // Frames slower than this CPU time are counted in the summary: an eighth of a 60 Hz frame.
  static constexpr int64_t kBudgetNs = 2083333;

 private:
  FrameStats(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  void PrintSummary() const;
  void WriteRow(size_t row);

  static constexpr int kPhases = static_cast<int>(eng::DrawPhase::Count);
  // Rows wait this many frames to be written, so that the GPU times can come back.
  static constexpr size_t kGpuLag = 8;

  struct Row {
    int frame;
    int64_t totalNs;
    eng::FrameStage heaviest;
    uint64_t allocations;
    eng::FrameTimes times;
    char scene[32];         // the name `times.scene` pointed at (a reload may free it)
    double gpuMs[kPhases];  // below zero: unknown
    int drawn;              // frames the renderer had drawn when this one ended
  };
  std::FILE* file_;
  std::string path_;
  eng::RenderSystem* render_ = nullptr;
  size_t written_ = 0;  // rows written to the file
  uint64_t allocationsAtBegin_ = 0;
  std::vector<Row> rows_;
};

}  // namespace app
