// The executable's command-line options: parsed once into plain values that the desktop loop and
// any other front end (a browser page's URL parameters) fill the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  int frames = -1;  // < 0: run until the window closes
  std::string dataDir;
  std::optional<uint64_t> seed;
  std::string sceneName;
  std::string screenshot;
  bool autoplay = false;
};

// Parses argv into `out`. Returns an exit code when the program should stop now (help printed,
// or a refused value with its message on standard error), or nothing to carry on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
