// Analytics: the level-started and level-finished events, appended as one JSON object per line to
// "analytics.jsonl" in the data directory, e.g.
//   {"event":"level-started","level":"3"}
//   {"event":"level-finished","completed":true,"score":1.0,"level":"3"}
//   {"event":"shop-bought","item":"mint","price":300,"level":"3"}
//   {"event":"unlock","reward":"skin","item":"sunset","level":"5"}
//   {"event":"unlock","reward":"coins","amount":150,"level":"21"}
// A failed append logs an error and the game goes on; a cut line is removed again, so the file
// holds whole lines only. A path that is not a regular file (a FIFO) is refused once, without
// waiting on it, and analytics stay off for it. Tests record events with AnalyticsCapture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AnalyticsEvent {
  std::string name;  // "level-started", "level-finished", "shop-bought" or "unlock"
  std::string level;
  bool completed = false;  // level-finished only
  double score = 0.0;      // level-finished only
  std::string item;        // shop-bought, unlock of a skin: the skin's id
  std::string reward;      // unlock: "skin" or "coins"
  int64_t amount = 0;      // shop-bought: the price; unlock of coins: how many
};

namespace detail {
void SendAnalytics(const AnalyticsEvent& e);
}

namespace Analytics {
void LevelStarted(std::string_view level);
void LevelFinished(bool completed, double score, std::string_view level);
void ShopBought(std::string_view item, int64_t price, std::string_view level);
// An unlock bar filled: a skin (`item`) or, with `item` empty, `coins` coins.
void Unlock(std::string_view item, int64_t coins, std::string_view level);
// The JSON line an event is stored as (no newline).
std::string ToJson(const AnalyticsEvent& e);
}  // namespace Analytics

// While alive, records every event (and still appends it to the file unless `quiet`). Nestable.
class AnalyticsCapture {
 public:
  explicit AnalyticsCapture(bool quiet = true);
  ~AnalyticsCapture();
  AnalyticsCapture(const AnalyticsCapture&) = delete;
  AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  friend void detail::SendAnalytics(const AnalyticsEvent&);
  std::vector<AnalyticsEvent> events_;
  bool quiet_;
  AnalyticsCapture* previous_;
};

}  // namespace eng
