// The executable's command-line options: parsed once into plain values that the desktop loop and
// any other front end (a browser page's URL parameters) fill the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// Where a build finds its tuning files unless told: the source tree's game/tuning for a desktop
// build, the preloaded /tuning in the browser.
#ifdef SHAVERUN_TUNING_DIR
inline constexpr const char* kDefaultTuningDir = SHAVERUN_TUNING_DIR;
#else
inline constexpr const char* kDefaultTuningDir = "";
#endif

struct Options {
  bool headless = false;
  int frames = -1;  // < 0: run until the window closes
  std::string dataDir;
  std::optional<uint64_t> seed;
  std::string sceneName;
  std::string screenshot;
  bool autoplay = false;
  int windowWidth = 540;  // --window WxH: the window's size (and a headless run's screen)
  int windowHeight = 960;
  bool windowSizeGiven = false;
  std::string audioOut;  // --audio-out: mix the audio into this WAV file instead of a device
  std::string record;    // --record: write the seed and the input of every frame here
  std::string replay;    // --replay: play a recording back through the input
  int pauseAt = -1;      // --pause-at N: pause after N frames (as if the window lost the focus)
  double pauseSeconds = 5.0;  // --pause-seconds: for this much wall time
  std::string frameStats;     // --frame-stats: per-frame CPU times and allocations; empty: none
  int untilLevel = -1;        // >= 0: exit when the level of this number starts (long soak runs)
  // --tuning-dir: the tuning files, watched while playing; empty: the built-in values only.
  std::string tuningDir = kDefaultTuningDir;
  std::string writeTuning;  // --write-tuning DIR: write the built-in values there, then exit
  // --scene-pixels N: the 3D scene is drawn within N pixels, then scaled up to the window (the UI
  // draws at the window's size); 0: no budget.
  int64_t scenePixels = 1200000;
  bool fixedResolution = false;  // --fixed-resolution: no dynamic resolution
};

// Reads "WxH" (each 1..16384); false when the text is not that.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Parses argv into `out`. Returns an exit code when the program should stop now (help printed,
// or a refused value with its message on standard error), or nothing to carry on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
