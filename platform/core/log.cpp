/*
 * Writes each log line to standard error and records it in the innermost live LogCapture. Info,
 * Warning, Error and the release path of AssertFailed all pass through Write, which holds one
 * mutex for the whole line. The debug path of AssertFailed goes round Write and aborts.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace eng {

namespace {
// Top of a stack of captures linked through previous_. Each destructor restores the one below, so
// captures must end in reverse order of creation.
LogCapture* g_capture = nullptr;
// Lines may come from a background thread (the file writer); one line is never split.
std::mutex g_mutex;
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  bool print = true;
  if (g_capture) {
    g_capture->lines_.push_back({level, std::string(text)});
    // Only the innermost capture records the line, and its quiet flag alone decides about
    // printing; outer captures see nothing until it ends.
    print = !g_capture->quiet_;
  }
  if (print) {
    // A string_view need not end in a zero byte, so the length is passed explicitly.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()),
                 text.data());
  }
}

bool Log::AssertFailed(const char* condition, std::string_view message, const char* file,
                       int line) {
  const std::string text = std::string(message) + " (" + condition + " failed at " + file + ":" +
                           std::to_string(line) + ")";
#ifdef NDEBUG
  Error(text);
  return false;
#else
  // Straight to standard error: a capture in a test would swallow the reason for the abort.
  std::fprintf(stderr, "[error] %s\n", text.c_str());
  std::abort();
#endif
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet), previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace eng
