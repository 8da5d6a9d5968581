// The tuning folder: one JSON file per part of the key before its first dot (razor.json holds the
// "razor.*" values, and so on), each {"version": 1, "values": {"razor.speed": {"value": 10,
// "default": 10, "min": 0.5, "max": 60, "applies": "next scene", "help": "..."}, ...}}. Only
// "value" is read; the other fields say what the built-in table says, for the reader. A value
// left out keeps its default.
//
// Each file is checked in full before any of its values is used: a bad file (not JSON, unknown
// key, wrong type, out of range, wrong version) is refused as a whole, with a message naming the
// file, the key and the problem, and its values stay as they were (at start: the built-in
// defaults); the other files still apply. A missing folder or file means the built-in defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/tuning/tuning.h"

namespace game {

class TuningFiles {
 public:
  static constexpr int kVersion = 1;

  // The ends of a random draw, whose low end must not exceed the high one: every one-number key
  // "<name>Min" with a "<name>Max" beside it in the table.
  struct OrderedPair {
    const TuningEntry* low;
    const TuningEntry* high;
  };
  static std::vector<OrderedPair> OrderedPairs();

  // The file names ("razor.json", ...), in table order.
  static const std::vector<std::string>& FileNames();

  // Checks one file's text (`fileName` is the name its messages carry, its stem says which keys
  // it may hold) and, when it is good, sets its values in `out`. On failure `out` is unchanged.
  static bool Parse(std::string_view text, const std::string& fileName, TuningValues& out,
                    std::string& error);

  struct Result {
    bool ok = true;                         // false: a file was refused
    bool folderMissing = false;             // the folder is not there (defaults, not an error)
    std::vector<std::string> errors;        // one per refused file
    std::vector<std::string> refusedFiles;  // their values: as in `keep`
    std::vector<std::string> missingFiles;  // files not in the folder (their values: defaults)
  };
  // Reads every file of `dir` into `out`: each good file's values over the built-in defaults, a
  // refused file's values as `keep` has them (the defaults at start, the values in use on a
  // reload), every value the defaults when the folder is missing.
  static Result Load(const std::string& dir, const TuningValues& keep, TuningValues& out);

  // A file's text with `values` (the built-in defaults when writing the shipped files): floats
  // in their shortest form that reads back to the same bits, one value a line.
  static std::string Write(std::string_view fileName, const TuningValues& values);
  // Writes every file into `dir` (each replaced atomically).
  static bool WriteAll(const std::string& dir, const TuningValues& values, std::string& error);
};

}  // namespace game
