#include <mutex>
#include <new>
#include <vector>

#include "platform/routine/routine.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A frame waiting in its free list is poisoned past its link, so a use after its routine ended
// is still caught.
#define ENG_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ENG_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ENG_POISON(p, n) ((void)(p), (void)(n))
#define ENG_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng::detail {

namespace {

// Size classes of 64 bytes up to 1 KiB; each keeps the frames given back, linked through their
// first bytes. Frames stay with their class for the life of the process.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 16;
constexpr std::size_t kFramesPerSlab = 256;  // an empty class gets this many frames at once

struct FreeFrame {
  FreeFrame* next;
};

struct Pool {
  Pool() { slabs.reserve(64); }
  std::mutex mutex;
  FreeFrame* free[kClasses] = {};
  std::vector<void*> slabs;  // every slab, so leak checkers see them held
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never freed: frames may be given back during exit
  return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  const std::size_t bytes = (c + 1) * kGrain;
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  if (!pool.free[c]) {
    // A slab is never given back; its frames circulate through the free list.
    const std::size_t slabBytes = kFramesPerSlab * bytes;
    char* slab = static_cast<char*>(::operator new(slabBytes));
    pool.slabs.push_back(slab);
    for (std::size_t i = kFramesPerSlab; i-- > 0;) {
      auto* f = reinterpret_cast<FreeFrame*>(slab + i * bytes);
      f->next = pool.free[c];
      pool.free[c] = f;
      ENG_POISON(slab + i * bytes + sizeof(FreeFrame), bytes - sizeof(FreeFrame));
    }
  }
  FreeFrame* f = pool.free[c];
  pool.free[c] = f->next;
  ENG_UNPOISON(f, bytes);
  return f;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = pool.free[c];
  pool.free[c] = f;
  ENG_POISON(reinterpret_cast<char*>(f) + sizeof(FreeFrame), (c + 1) * kGrain - sizeof(FreeFrame));
}

}  // namespace eng::detail
