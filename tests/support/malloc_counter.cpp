/*
 * Stands in for the C allocation functions: each allocating call adds one to its thread's count
 * while counting is on, then goes on to glibc's own entry point.
 */
#include "tests/support/malloc_counter.h"

#include <cerrno>
#include <cstddef>

namespace {
thread_local bool t_counting = false;
// Never reset here, so a caller measures a stretch by the difference between two readings.
thread_local uint64_t t_count = 0;
inline void Count() {
  if (t_counting) ++t_count;
}
}  // namespace

void eng::test_support::CountMallocsOnThisThread(bool on) { t_counting = on; }
uint64_t eng::test_support::ThreadMallocCount() { return t_count; }

#if defined(__SANITIZE_ADDRESS__)
bool eng::test_support::MallocCountAvailable() { return false; }
#else
bool eng::test_support::MallocCountAvailable() { return true; }

// glibc's own entry points, which a replacement may forward to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
// Forwarded but not counted: the count is of allocations, not of blocks still held.
void free(void* p) { __libc_free(p); }
void* memalign(size_t align, size_t n) {
  Count();
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
  Count();
  return __libc_memalign(align, n);
}
// Reports failure through its return value and leaves out untouched then.
int posix_memalign(void** out, size_t align, size_t n) {
  Count();
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif
