// Counts C heap allocations (malloc, calloc, realloc and the aligned forms) made on the calling
// thread while it counts: linking eng_malloc_counter interposes them in the executable, so calls
// from shared libraries (the window system's, the GL driver's) are seen too. For benchmarks that
// measure what a stretch of a frame costs the heap. Sanitizer builds keep their own allocator:
// there nothing is counted and available() is false.
#pragma once

#include <cstdint>

namespace eng::test_support {
bool MallocCountAvailable();
void CountMallocsOnThisThread(bool on);
uint64_t ThreadMallocCount();
}  // namespace eng::test_support
