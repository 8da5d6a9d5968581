// EXPECT_ENG_ASSERT(statement, text): the statement breaks an ENG_ASSERT whose message matches
// `text` (a regular expression, as a death test takes it). Debug builds: the statement aborts (a
// death test; the test's own process goes on unchanged). Release builds: it logs the message as
// an error and returns, so the test goes on to check the documented fallback.
#pragma once

#include <gtest/gtest.h>

#include <regex>

#include "platform/core/log.h"

namespace eng::test_support {

// Death tests re-run the test binary for the child, so that threads of the parent (audio, the
// save writer) cannot leave it stuck.
inline void UseThreadSafeDeathTests() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

// Whether an error the capture holds matches `pattern`, as a death test's output would.
inline bool AnErrorMatches(const LogCapture& log, const char* pattern) {
  const std::regex re(pattern);
  for (const LogLine& line : log.lines())
    if (line.level == LogLevel::Error && std::regex_search(line.text, re)) return true;
  return false;
}

}  // namespace eng::test_support

#ifdef NDEBUG
#define EXPECT_ENG_ASSERT(statement, text)                                \
  do {                                                                    \
    ::eng::LogCapture engAssertLog_;                                      \
    statement;                                                            \
    EXPECT_TRUE(::eng::test_support::AnErrorMatches(engAssertLog_, text)) \
        << "no ENG_ASSERT error matching: " << (text);                    \
  } while (0)
#else
#define EXPECT_ENG_ASSERT(statement, text)          \
  do {                                              \
    ::eng::test_support::UseThreadSafeDeathTests(); \
    EXPECT_DEATH(statement, text);                  \
  } while (0)
#endif
