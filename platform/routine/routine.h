// Timed routines: C++20 coroutines started on a component and resumed by the RoutineScheduler
// (an engine system in Stage::Routines, after every Update). Depends on core.
//
//   eng::Routine Blink(float every) {             // a member function of a Component
//     while (true) {
//       Toggle();
//       co_await eng::WaitForSeconds(every);       // game seconds
//     }
//   }
//   eng::RoutineHandle h = eng::StartRoutine(this, Blink(0.5f));   // runs to its first wait now
//   eng::StopRoutine(h);
//
// A routine ends when its body returns, when it is stopped, or when its owner component is
// destroyed (marked or freed), disabled or its object deactivated: it is never resumed again
// and its frame (with its locals) is destroyed at the scheduler's next run. A wait started in a
// frame is over at the first later frame whose game time reaches its end. `co_await NextFrame()`
// waits one frame; `co_await OtherRoutine()` runs another routine to its end inside this one.
// Control passes between a routine and the one it awaits through the scheduler's loop (each
// awaiter suspends and names what runs next), never by a call from one frame into the other: a
// chain of nested routines of any depth uses the same few stack frames, and no build needs
// tail calls for it.
// Starting a routine on a missing, inactive or disabled component is refused with a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/routine/coroutine.h"

namespace eng {

class Component;
class RoutineScheduler;

namespace detail {
// Routine frames come from free lists of a few sizes (after the first use, starting a routine
// allocates nothing); larger frames go to the heap.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::FreeRoutineFrame(frame, size);
    }
    uint32_t slot = 0;               // the scheduler's entry driving this routine (0: none)
    std::coroutine_handle<> parent;  // the routine awaiting this one, when nested
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // Awaiting a routine runs it, nested, until it ends.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  void await_suspend(Handle awaiting) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : h_(h) {}
  Handle release() { return std::exchange(h_, {}); }
  Handle h_;
};

// Suspends the routine for `seconds` of game time (at least until the next frame).
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Suspends the routine until the next frame's routine stage.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Index + generation; the empty handle (and one whose routine has ended) names nothing.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool running() const;  // started and not yet ended
  bool operator==(const RoutineHandle&) const = default;
};

RoutineHandle StartRoutine(Component* owner, Routine routine);
void StopRoutine(RoutineHandle handle);
void StopAllRoutines(Component* owner);

}  // namespace eng
