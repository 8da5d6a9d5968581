// Input recording: a run's input written to a small text file, and read back as an input backend,
// so that a played session (a player's bug report, an autoplayed level) can be run again and
// reach exactly the same state.
//
// InputRecorder is an engine system that, right after the input system has latched a frame,
// writes what changed against the frame before: the primary pointer's button and position, every
// other button and key, and the frame time. Only changes are written, so a level is a few
// kilobytes. ReplayInput reads such a file and, as the backend of the input system, reports each
// frame's changes through the same path a window's events take; the frame times and the seed
// come back with it. Paused frames are not frames of the game and are not written.
//
// The file, one record a line:
//   shaverun-input 1           header and version
//   seed 1234                  the seed of every random draw
//   screen 540 960             the drawable size in pixels
//   progress 3 250             the game's progress at the start (day, coins); older files lack it
//   <frame> dt <seconds>       the frame time from this frame on
//   <frame> b <button> <0|1>   a pointer button went up or down
//   <frame> p <x> <y>          the pointer's position (pixels, bottom-left origin)
//   <frame> k <key> <0|1>      a key went up or down
//   end <frames>               the number of frames recorded
// Numbers are written with enough digits to read back as the same 32-bit floats. Reading takes
// whole numbers only (no sign where none belongs, nothing after them) and finite ones; an end
// line far beyond the last change (more than kMaxIdleFrames after it) is cut back, with a warning.
// Depends on core (Engine) and io (InputSystem).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/io/input_backend.h"

namespace eng {

// The game's progress a recording starts from: replaying it on other progress plays differently.
struct RecordedProgress {
  int32_t day = 0;
  int32_t coins = 0;
  bool operator==(const RecordedProgress&) const = default;
};

class InputRecorder : public EngineSystem {
 public:
  InputRecorder() = default;
  ~InputRecorder() override;

  // Starts writing to `path`; false (with the error logged) when the file cannot be created or
  // is not a regular file (a FIFO, a device: refused, never waited on).
  bool Open(const std::string& path, uint64_t seed, int screenWidth, int screenHeight,
            std::optional<RecordedProgress> progress = std::nullopt);
  // Writes the end line and closes the file; also done by the destructor. False (and an error
  // logged) when some of the recording could not be written.
  bool Close();
  bool recording() const { return file_ != nullptr; }
  int frames() const { return frame_; }

  void Run(Stage stage, float dt) override;
  int order() const override { return -999; }  // right after the input system latched

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  int frame_ = 0;
  float dt_ = -1.f;
  bool held_[InputEvents::kChannelCount] = {};
  Vec2 pointer_{0.f};
  bool first_ = true;
};

class ReplayInput : public InputBackend {
 public:
  // Idle frames a recording may end with after its last change: ten minutes at 60 a second.
  static constexpr int kMaxIdleFrames = 60 * 600;

  // Reads a recording; false with `error` set when the file is missing or malformed (nothing
  // is half-loaded). What loads but deserves a word (an end cut back, no starting progress) is
  // in warnings() for the caller to show.
  bool Load(const std::string& path, std::string& error);
  const std::vector<std::string>& warnings() const { return warnings_; }
  // The progress the recording started from, when the file says.
  const std::optional<RecordedProgress>& progress() const { return progress_; }

  uint64_t seed() const { return seed_; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  int frames() const { return frames_; }
  bool finished() const { return frame_ >= frames_; }
  // The frame time of the frame about to run.
  float NextDeltaTime() const;

  // Reports the changes of the next frame; one call per frame.
  void Poll(InputEvents& events) override;

 private:
  enum class Kind : uint8_t { Delta, Button, Pointer, Key };
  struct Change {
    int frame;
    Kind kind;
    int index;
    float a, b;
  };
  std::vector<Change> changes_;
  std::vector<std::string> warnings_;
  std::optional<RecordedProgress> progress_;
  size_t next_ = 0;
  int frame_ = 0;
  int frames_ = 0;
  uint64_t seed_ = 0;
  int width_ = 0, height_ = 0;
  float dt_ = 1.f / 60.f;
};

}  // namespace eng
