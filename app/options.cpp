/*
 * Turns the command line into an Options value, or into an exit code when the program should stop.
 * CLI11 writes most values straight into the caller's fields, so a flag that is not given leaves
 * the default there. The seed and the window size go through locals first, because the caller must
 * know whether they were given. Checks on a single number run inside the parse; the window text
 * and the screenshot's frame count are checked after it.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/scenes/registry.h"

namespace app {

namespace {

// Accepts a whole decimal number within [lo, hi]; refusals say "not a number" or name the range.
template <class T>
CLI::Validator WholeNumberIn(T lo, T hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  // CLI11 takes an empty string as accepted and other text as the refusal message. The lambda
  // captures copies because the validator outlives this call.
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        // Skips one leading sign, so that a lone "-" or an empty text counts as having no digits.
        const size_t digitsFrom = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        if (text.size() == digitsFrom ||
            text.find_first_not_of("0123456789", digitsFrom) != std::string::npos)
          return "'" + text + "' is not a number";
        const std::string_view digits(text.data() + digitsFrom, text.size() - digitsFrom);
        const bool negative = text[0] == '-';
        T value{};
        std::from_chars_result r{};
        // from_chars takes no plus sign, and a minus only for signed types, so the sign is handled
        // by hand. For uint64_t, "-5" leaves the digits "5" and is reported as out of range, not
        // as text that is no number.
        if constexpr (std::is_unsigned_v<T>) {
          // A sign is not part of an unsigned number: "-0" is 0, any other negative is refused.
          if (negative && digits.find_first_not_of('0') != std::string_view::npos)
            r.ec = std::errc::result_out_of_range;
          else
            r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        } else {
          // A signed parse starts at the minus when there is one, else after any plus.
          const char* first = negative ? text.data() : digits.data();
          r = std::from_chars(first, digits.data() + digits.size(), value);
        }
        // A number too large for T sets r.ec and leaves value at 0, which may lie within the
        // range; the error must be tested as well as the bounds.
        const bool inRange = r.ec == std::errc() && value >= lo && value <= hi;
        if (!inRange) return "'" + text + "' is out of range (" + range + ")";
        return std::string();
      },
      "INT in " + range);
}

}  // namespace

// Splits at the first x, so "540x960" gives 540 and 960, while "1x2x3" fails because "2x3" is not
// all digits. The outputs are written only when both sides pass.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto number = [](const std::string& digits, int& value) {
    // Five digits are enough for 16384 and keep stoi from overflowing.
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    value = std::stoi(digits);
    return value >= 1 && value <= 16384;
  };
  int w = 0, h = 0;
  if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

// Declares the flags, parses, then applies the rules that need the parsed values. On a refusal,
// out may already hold some of the new values.
std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  CLI::App cli{"Shave Run: shave the legs, dodge the hazards, peel the wax."};
  // Set before the parse, so that --scene can replace it.
  out.sceneName = game::kLevelScene;
  uint64_t seed = 0;
  auto* headlessOpt = cli.add_flag("--headless", out.headless, "Run without a window or drawing");
  // Zero is the lowest value accepted, so the negative default can only mean that no count was
  // given.
  auto* framesOpt = cli.add_option("--frames", out.frames, "Run this many frames, then exit")
                        ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
  // The last frame is known only with a frame count, and a headless run has no picture, so the
  // parse refuses either combination.
  cli.add_option("--screenshot", out.screenshot, "Write the last frame as a PNG file, then exit")
      ->needs(framesOpt)
      ->excludes(headlessOpt);
  cli.add_option("--data-dir", out.dataDir,
                 "Directory for the progress file, settings and screenshots");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed for every random draw")
                      ->check(WholeNumberIn<uint64_t>(0, std::numeric_limits<uint64_t>::max()));
  cli.add_option("--scene", out.sceneName, "Scene to start in");
  auto* autoplayOpt =
      cli.add_flag("--autoplay", out.autoplay,
                   "A scripted player holds and lifts the pointer (the window's mouse is ignored)");
  std::string windowSize;
  auto* windowOpt =
      cli.add_option("--window", windowSize, "Window size WxH in pixels (default 540x960)");
  cli.add_option("--audio-out", out.audioOut,
                 "Mix the game's audio into this WAV file, in step with the game clock");
  auto* recordOpt =
      cli.add_option("--record", out.record, "Write the seed and the input of every frame here");
  // A replay supplies the input itself, so it cannot be combined with the scripted player or a new
  // recording.
  cli.add_option("--replay", out.replay, "Play a recorded input file back")
      ->excludes(autoplayOpt)
      ->excludes(recordOpt);
  auto* pauseOpt = cli.add_option("--pause-at", out.pauseAt,
                                  "Pause after this many frames, as if the window lost the focus")
                       ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
  cli.add_option("--pause-seconds", out.pauseSeconds, "How long --pause-at pauses (wall time)")
      ->check(CLI::Range(0.0, 3600.0))
      ->needs(pauseOpt);
  cli.add_option("--frame-stats", out.frameStats,
                 "Write each frame's CPU time per stage and its allocations to this CSV file, "
                 "and print a summary at exit");
  cli.add_option("--until-level", out.untilLevel,
                 "Exit when level N starts (every level before it won and collected)")
      ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
  cli.add_option("--tuning-dir", out.tuningDir,
                 "Folder of the tuning files (default: the source tree's game/tuning); they are "
                 "reloaded on F5 and when they change");
  cli.add_option("--write-tuning", out.writeTuning,
                 "Write the built-in tuning values as files into this folder, then exit");
  // The upper limit is the area of the largest window accepted, 16384 x 16384 = 268435456 pixels.
  cli.add_option("--scene-pixels", out.scenePixels,
                 "Draw the 3D scene within this many pixels, scaled up to the window (default "
                 "1200000; 0: the window's size); the UI stays at the window's size")
      ->check(WholeNumberIn<int64_t>(0, int64_t{16384} * 16384));
  cli.add_flag("--fixed-resolution", out.fixedResolution,
               "Keep the scene at its budget's size (no dynamic resolution; always so with "
               "--screenshot, --replay and --headless)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help arrives here as an exception too; exit prints the help or the error and returns the
    // matching code, 0 for help.
    return cli.exit(e);
  }
  // Tests whether the flag was present, not its value, so "--seed 0" is a chosen seed and not a
  // request for a random one.
  if (seedOpt->count() > 0) out.seed = seed;
  if (windowOpt->count() > 0) {
    if (!ParseWindowSize(windowSize, out.windowWidth, out.windowHeight)) {
      std::fprintf(stderr, "--window wants WxH with each side 1 to 16384, e.g. 540x960; got '%s'\n",
                   windowSize.c_str());
      return 2;
    }
    out.windowSizeGiven = true;
  }
  // "--frames 0" satisfies the needs rule above yet leaves no last frame to capture; with 1, the
  // first frame is the last.
  if (!out.screenshot.empty() && out.frames < 1) {
    std::fprintf(stderr, "--screenshot needs at least one frame\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
