// Counts heap allocations in a test or benchmark binary: linking eng_alloc_counter replaces the
// global operator new and delete (every form; see platform/core/alloc_count.h), so a stretch of
// frame work can be shown to allocate nothing.
#pragma once

#include <cstdint>

#include "platform/core/alloc_count.h"

namespace eng::test_support {
inline uint64_t AllocationCount() { return eng::AllocationCount(); }
}  // namespace eng::test_support
