// The developer log: information, warning and error lines to standard error, each with its level.
// Tests capture lines with LogCapture instead of reading standard error. Lines may be written from
// any thread; a capture is read on the thread that made it once the other threads are idle.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// ENG_ASSERT's failure path: false after an error line (release builds), or the message on
// standard error and an abort (debug builds).
bool AssertFailed(const char* condition, std::string_view message, const char* file, int line);
}  // namespace Log

// A broken promise of the calling code (an index out of range, a call in the wrong state), never
// bad outside input (files, flags, URLs are refused with a message instead). Debug builds stop at
// once; release builds log an error and the expression is false, so the caller takes the fallback
// it documents:  if (!ENG_ASSERT(i < n, "sample index out of range")) i = n - 1;
#define ENG_ASSERT(condition, message) \
  ((condition) ? true : ::eng::Log::AssertFailed(#condition, (message), __FILE__, __LINE__))

// While alive, records every log line (and still prints it unless `quiet`). Nestable.
class LogCapture {
 public:
  explicit LogCapture(bool quiet = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view text, LogLevel level) const;  // a line containing text
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  bool quiet_;
  LogCapture* previous_;
};

}  // namespace eng
