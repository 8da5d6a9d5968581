// RoutineScheduler: the engine system (Stage::Routines) that owns every running routine's
// coroutine frame, resumes those whose wait is over and ends those whose owner component is gone,
// disabled or deactivated. Game code uses routine.h; this header is for the library and tests.
// Depends on core. Nothing is allocated per frame (slots and the run order are reserved).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/routine/routine.h"

namespace eng {

class RoutineScheduler : public EngineSystem {
 public:
  RoutineScheduler();
  ~RoutineScheduler() override;

  // The current engine's scheduler (created on first use); null without an engine.
  static RoutineScheduler* Get();

  void Run(Stage stage, float dt) override;
  void ResumeDue();  // the routine stage: resume what is due, end what has lost its owner

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle h);
  void StopAll(const Component* owner);
  bool Running(RoutineHandle h) const;
  size_t runningCount() const;

  // Called by the awaiters.
  void WaitSeconds(uint32_t slot, std::coroutine_handle<> h, float seconds);
  void WaitFrame(uint32_t slot, std::coroutine_handle<> h);
  // The routine to run as soon as the one running now has suspended (a nested routine starting,
  // or ending and handing back to its parent).
  void RunNext(uint32_t slot, std::coroutine_handle<> h);
  void MarkFailed(uint32_t slot);
  bool Failed(uint32_t slot) const;

 private:
  struct Slot {
    uint32_t generation = 1;
    bool used = false;
    bool resuming = false;  // its body is on the call stack: ending waits until it suspends
    bool stop = false;
    bool failed = false;
    bool timed = false;  // waiting for `due` (else for the next frame)
    Routine::Handle root;
    std::coroutine_handle<> resume;  // the innermost routine, where the wait was made
    std::coroutine_handle<> next;    // set while resuming: what the loop resumes next
    Ref<Component> owner;
    uint32_t disableCount = 0;
    double due = 0.0;
    int waitFrame = 0;
  };

  uint32_t Allocate();
  void ResumeSlot(uint32_t slot);
  void End(uint32_t slot);
  bool OwnerEnded(const Slot& s) const;
  void Compact();

  std::vector<Slot> slots_;  // slot 0 stays unused: a promise with slot 0 has no driver
  std::vector<uint32_t> free_;
  std::vector<uint32_t> order_;  // running slots in start order
  std::vector<uint32_t> ended_;  // freed once the order is compacted
  bool iterating_ = false;
};

}  // namespace eng
