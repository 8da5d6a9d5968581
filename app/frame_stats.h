// FrameStats: the --frame-stats file. Watches the engine's frames and writes one CSV line per
// frame (frame number, scene, the CPU time of each stage in microseconds, the whole frame, the
// fixed steps run and the heap allocations the engine's thread made), then prints a summary
// (median, p99 and the worst frame with its heaviest stage) when it closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/frame_observer.h"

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

  void OnFrameBegin() override;
  void OnFrameEnd(const eng::FrameTimes& times) override;

  // Frames slower than this CPU time are counted in the summary: an eighth of a 60 Hz frame.
  static constexpr int64_t kBudgetNs = 2083333;

 private:
  FrameStats(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  void PrintSummary() const;

  struct Row {
    int frame;
    int64_t totalNs;
    eng::FrameStage heaviest;
    uint64_t allocations;
  };
  std::FILE* file_;
  std::string path_;
  uint64_t allocationsAtBegin_ = 0;
  std::vector<Row> rows_;
};

}  // namespace app
