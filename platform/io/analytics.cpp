#include "platform/io/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/io/storage.h"

namespace eng {

namespace {
AnalyticsCapture* g_capture = nullptr;

// The path whose refusal as "not a regular file" was logged last: logged once, never retried.
std::string g_refusedPath;

// One write() of a whole line with O_APPEND, so lines from one process never interleave. A write
// cut short (a full disk) is undone by cutting the file back to where the line began, so the file
// always holds whole lines. Anything but a regular file (a FIFO, a device) is refused without
// waiting on it: O_NONBLOCK keeps the open from blocking.
void Append(const std::string& line) {
  const std::string path = Storage::DataPath("analytics.jsonl");
  if (path == g_refusedPath) return;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0 && errno == ENXIO) {
    // A FIFO with no reader: not a file analytics can live in either.
    g_refusedPath = path;
    Log::Error("analytics: " + path + " is not a regular file; analytics are off");
    return;
  }
  if (fd < 0) {
    Log::Error("analytics: cannot open " + path + ": " + std::strerror(errno));
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    g_refusedPath = path;
    Log::Error("analytics: " + path + " is not a regular file; analytics are off");
    ::close(fd);
    return;
  }
  const std::string text = line + "\n";
  const off_t start = st.st_size;
  ssize_t n;
  do {
    n = ::write(fd, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(text.size())) {
    const int err = errno;
    if (n > 0 && ::ftruncate(fd, start) != 0)
      Log::Error("analytics: cannot remove a cut line from " + path + ": " + std::strerror(errno));
    Log::Error("analytics: cannot append to " + path + ": " +
               (n < 0 ? std::strerror(err) : "short write"));
  }
  ::close(fd);
}
}  // namespace

void detail::SendAnalytics(const AnalyticsEvent& e) {
  bool write = true;
  if (g_capture) {
    g_capture->events_.push_back(e);
    write = !g_capture->quiet_;
  }
  if (write) Append(Analytics::ToJson(e));
}

std::string Analytics::ToJson(const AnalyticsEvent& e) {
  nlohmann::ordered_json j;
  j["event"] = e.name;
  if (e.name == "level-finished") {
    j["completed"] = e.completed;
    j["score"] = e.score;
  } else if (e.name == "shop-bought") {
    j["item"] = e.item;
    j["price"] = e.amount;
  } else if (e.name == "unlock") {
    j["reward"] = e.reward;
    if (e.reward == "coins")
      j["amount"] = e.amount;
    else
      j["item"] = e.item;
  }
  j["level"] = e.level;
  // Invalid UTF-8 in a level name must not throw; it is replaced instead.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Analytics::LevelStarted(std::string_view level) {
  AnalyticsEvent e;
  e.name = "level-started";
  e.level = level;
  detail::SendAnalytics(e);
}

void Analytics::LevelFinished(bool completed, double score, std::string_view level) {
  AnalyticsEvent e;
  e.name = "level-finished";
  e.level = level;
  e.completed = completed;
  e.score = score;
  detail::SendAnalytics(e);
}

void Analytics::ShopBought(std::string_view item, int64_t price, std::string_view level) {
  AnalyticsEvent e;
  e.name = "shop-bought";
  e.level = level;
  e.item = item;
  e.amount = price;
  detail::SendAnalytics(e);
}

void Analytics::Unlock(std::string_view item, int64_t coins, std::string_view level) {
  AnalyticsEvent e;
  e.name = "unlock";
  e.level = level;
  e.item = item;
  e.reward = item.empty() ? "coins" : "skin";
  e.amount = item.empty() ? coins : 0;
  detail::SendAnalytics(e);
}

AnalyticsCapture::AnalyticsCapture(bool quiet) : quiet_(quiet), previous_(g_capture) {
  g_capture = this;
}
AnalyticsCapture::~AnalyticsCapture() { g_capture = previous_; }

}  // namespace eng
