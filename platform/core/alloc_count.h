// Heap allocation counting for programs that opt in: linking the platform_alloc_count library
// replaces the global operator new and delete (every form) with counting ones, so a stretch of
// frame work can be shown, or measured, to allocate nothing. Depends on nothing.
#pragma once

#include <cstdint>

namespace eng {
// Allocations made so far by every thread of the process.
uint64_t AllocationCount();
// Allocations made so far by the calling thread.
uint64_t ThreadAllocationCount();
}  // namespace eng
