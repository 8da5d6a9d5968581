// EXPECT_ENG_ASSERT(statement, text): the statement breaks an ENG_ASSERT whose message holds
// `text`. Debug builds: the statement aborts (a death test; the test's own process goes on
// unchanged). Release builds: it logs the message as an error and returns, so the test goes on to
// check the documented fallback.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace eng::test_support {

// Death tests re-run the test binary for the child, so that threads of the parent (audio, the
// save writer) cannot leave it stuck.
inline void UseThreadSafeDeathTests() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

}  // namespace eng::test_support

#ifdef NDEBUG
#define EXPECT_ENG_ASSERT(statement, text)                            \
  do {                                                                \
    ::eng::LogCapture engAssertLog_;                                  \
    statement;                                                        \
    EXPECT_TRUE(engAssertLog_.Contains(text, ::eng::LogLevel::Error)) \
        << "no ENG_ASSERT error holding: " << (text);                 \
  } while (0)
#else
#define EXPECT_ENG_ASSERT(statement, text)          \
  do {                                              \
    ::eng::test_support::UseThreadSafeDeathTests(); \
    EXPECT_DEATH(statement, text);                  \
  } while (0)
#endif
