// Counts heap allocations in a test or benchmark binary: linking eng_alloc_counter replaces the
// global operator new and delete (every form), so a stretch of frame work can be shown to
// allocate nothing.
#pragma once

#include <cstdint>

namespace eng::test_support {
uint64_t AllocationCount();
}  // namespace eng::test_support
