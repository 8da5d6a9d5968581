/*
 * Replaces the global operator new and delete so that heap requests pass through two helpers,
 * which raise a process-wide atomic counter and a per-thread one before asking the C library for
 * memory. The delete forms all end in std::free, which accepts blocks from both malloc and
 * aligned_alloc. Frees are not subtracted, so a caller measures a stretch of work as the
 * difference between two readings.
 */
#include "platform/core/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations{0};
thread_local uint64_t t_allocations = 0;

void* Allocate(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_allocations;
  // malloc(0) may return null, which would look like a failure here, so a zero-size request asks
  // for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_allocations;
  std::size_t align = static_cast<std::size_t>(a);
  // Rounds the size up to a multiple of the alignment for aligned_alloc: n = 20 with align = 16
  // gives 35 / 16 * 16 = 32. n = 0 stays 0, so the call below asks for one alignment unit instead.
  std::size_t size = (n + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
  throw std::bad_alloc();
}
}  // namespace

uint64_t eng::AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
uint64_t eng::ThreadAllocationCount() { return t_allocations; }

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would terminate the program, so failure becomes null.
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if defined(__SANITIZE_ADDRESS__)
// Libraries built without this replacement may pair their own new with this delete (plain free).
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
#endif
