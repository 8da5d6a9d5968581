// Counts heap allocations in a benchmark binary: alloc_counter.cpp replaces the global operator
// new and delete (every form) so that per-frame allocations can be reported as a counter.
#pragma once

#include <cstdint>

namespace bench {
uint64_t AllocationCount();
}  // namespace bench
