#include "platform/routine/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace eng {

namespace {
constexpr size_t kInitialSlots = 256;
}

RoutineScheduler::RoutineScheduler() {
  slots_.reserve(kInitialSlots);
  slots_.emplace_back();
  free_.reserve(kInitialSlots);
  order_.reserve(kInitialSlots);
  ended_.reserve(kInitialSlots);
}

RoutineScheduler::~RoutineScheduler() {
  for (Slot& s : slots_)
    if (s.root) {
      Routine::Handle h = s.root;
      s.root = {};
      h.destroy();
    }
}

RoutineScheduler* RoutineScheduler::Get() {
  Engine* e = Engine::Current();
  return e ? &e->System<RoutineScheduler>() : nullptr;
}

void RoutineScheduler::Run(Stage stage, float) {
  if (stage == Stage::Routines) ResumeDue();
}

uint32_t RoutineScheduler::Allocate() {
  if (!free_.empty()) {
    uint32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  slots_.emplace_back();
  // A slot stands at most once in each of these lists, so matching the capacity of slots_ lets
  // later pushes run without allocating.
  size_t cap = slots_.capacity();
  free_.reserve(cap);
  order_.reserve(cap);
  ended_.reserve(cap);
  return static_cast<uint32_t>(slots_.size() - 1);
}

// A changed disableCount ends the routine even when the owner is active and enabled again by now.
bool RoutineScheduler::OwnerEnded(const Slot& s) const {
  const Component* c = s.owner.get();
  return !c || c->disableCount() != s.disableCount || !c->isActiveAndEnabled();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.h_) return {};
  if (!owner || !owner->isActiveAndEnabled()) {
    Log::Warning("a routine cannot start on a missing, inactive or disabled component");
    return {};  // the routine's frame is destroyed with `routine`
  }
  uint32_t slot = Allocate();
  Slot& s = slots_[slot];
  s.used = true;
  s.stop = s.failed = s.resuming = s.timed = false;
  s.root = routine.release();
  s.root.promise().slot = slot;
  s.resume = s.root;
  s.owner = owner;
  s.disableCount = owner->disableCount();
  // Copied before the first step: if the routine ends within ResumeSlot, End raises the slot's
  // generation and this handle then names nothing.
  RoutineHandle h{slot, s.generation};
  order_.push_back(slot);
  ResumeSlot(slot);  // like a plain call: runs up to its first wait
  return h;
}

// Resumes the slot's routine, then whatever it handed control to, until nothing is named next:
// entering and leaving nested routines is a turn of this loop, not a deeper call.
void RoutineScheduler::ResumeSlot(uint32_t slot) {
  std::coroutine_handle<> h = slots_[slot].resume;
  slots_[slot].resuming = true;
  while (h) {
    slots_[slot].next = {};
    h.resume();  // may start or stop routines; slots_ may grow, so index again
    const Slot& s = slots_[slot];
    if (s.stop || s.failed) break;
    h = s.next;
  }
  Slot& s = slots_[slot];
  s.resuming = false;
  s.next = {};
  if (s.stop || s.failed || s.root.done()) End(slot);
}

void RoutineScheduler::End(uint32_t slot) {
  Slot& s = slots_[slot];
  if (!s.used) return;
  if (s.resuming) {  // cannot destroy a running frame; it ends when it next suspends
    s.stop = true;
    return;
  }
  // The slot is emptied and its generation raised before the frame is destroyed, so calls made by
  // the locals' destructors already see this routine as ended. Destroying the root also destroys
  // the nested Routine objects in its frame, and with them their frames.
  Routine::Handle root = s.root;
  s.used = false;
  s.root = {};
  s.resume = {};
  s.owner.Reset();
  // Generation 0 is skipped on wrap-around because it belongs to the empty handle.
  if (++s.generation == 0) s.generation = 1;
  ended_.push_back(slot);
  if (root) root.destroy();  // its locals' destructors may start or stop routines
}

void RoutineScheduler::Compact() {
  // ResumeDue walks order_ by index, so nothing may be removed meanwhile. A slot becomes free only
  // after its entry has left order_; reused earlier, it would stand there twice.
  if (iterating_) return;
  std::erase_if(order_, [this](uint32_t i) { return !slots_[i].used; });
  for (uint32_t i : ended_) free_.push_back(i);
  ended_.clear();
}

void RoutineScheduler::ResumeDue() {
  Compact();
  Engine* e = Engine::Current();
  const double now = e ? e->clock().time : 0.0;
  const int frame = e ? e->clock().frameCount : 0;
  iterating_ = true;
  const size_t n = order_.size();  // routines started meanwhile ran their first step already
  for (size_t i = 0; i < n; ++i) {
    uint32_t slot = order_[i];
    const Slot& s = slots_[slot];
    if (!s.used || s.resuming) continue;
    if (OwnerEnded(s)) {
      End(slot);
      continue;
    }
    // A wait made in frame 10 is skipped while frameCount is 10 and can end in frame 11 at the
    // earliest, even a wait of zero seconds.
    if (frame <= s.waitFrame) continue;
    // Game time is a sum of float frame times: allow a hair of rounding below the mark.
    if (s.timed && now + 1e-6 * (1.0 + s.due) < s.due) continue;
    ResumeSlot(slot);
  }
  iterating_ = false;
  Compact();
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (h.index == 0 || h.index >= slots_.size()) return;
  Slot& s = slots_[h.index];
  // The generation test keeps an old handle from stopping a later routine in the same slot.
  if (s.used && s.generation == h.generation) End(h.index);
}

void RoutineScheduler::StopAll(const Component* owner) {
  if (!owner) return;
  for (uint32_t i = 1; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.used && s.owner.get() == owner) End(i);
  }
}

bool RoutineScheduler::Running(RoutineHandle h) const {
  if (h.index == 0 || h.index >= slots_.size()) return false;
  const Slot& s = slots_[h.index];
  return s.used && s.generation == h.generation && !s.stop;
}

size_t RoutineScheduler::runningCount() const {
  size_t n = 0;
  for (size_t i = 1; i < slots_.size(); ++i)
    if (slots_[i].used && !slots_[i].stop) ++n;
  return n;
}

void RoutineScheduler::WaitSeconds(uint32_t slot, std::coroutine_handle<> h, float seconds) {
  if (slot == 0 || slot >= slots_.size()) return;
  Engine* e = Engine::Current();
  Slot& s = slots_[slot];
  s.resume = h;
  s.timed = true;
  s.due = (e ? e->clock().time : 0.0) + static_cast<double>(seconds);
  s.waitFrame = e ? e->clock().frameCount : 0;
}

void RoutineScheduler::WaitFrame(uint32_t slot, std::coroutine_handle<> h) {
  if (slot == 0 || slot >= slots_.size()) return;
  Engine* e = Engine::Current();
  Slot& s = slots_[slot];
  s.resume = h;
  s.timed = false;
  s.waitFrame = e ? e->clock().frameCount : 0;
}

void RoutineScheduler::RunNext(uint32_t slot, std::coroutine_handle<> h) {
  if (slot == 0 || slot >= slots_.size()) return;
  Slot& s = slots_[slot];
  s.resume = h;
  s.next = h;
}

void RoutineScheduler::MarkFailed(uint32_t slot) {
  if (slot != 0 && slot < slots_.size()) slots_[slot].failed = true;
}

bool RoutineScheduler::Failed(uint32_t slot) const {
  return slot != 0 && slot < slots_.size() && slots_[slot].failed;
}

// ---- routine.h ------------------------------------------------------------------------------

void Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // A nested routine hands control back to the one awaiting it; a failed one does not.
  promise_type& p = h.promise();
  RoutineScheduler* s = RoutineScheduler::Get();
  if (p.parent && s && !s->Failed(p.slot)) s->RunNext(p.slot, p.parent);
}

// Rethrows the current exception to tell std::exception, whose text is logged, from other types.
// When this returns, the coroutine goes on to final_suspend, which reads the mark set here.
void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("a routine ended with an exception: " + what);
  if (RoutineScheduler* s = RoutineScheduler::Get()) s->MarkFailed(slot);
}

void Routine::await_suspend(Handle awaiting) noexcept {
  h_.promise().slot = awaiting.promise().slot;
  h_.promise().parent = awaiting;
  // The nested routine runs as soon as `awaiting` has suspended; it names `awaiting` to run next
  // when it ends. Only the scheduler resumes routines, so there is always one here.
  RoutineScheduler* s = RoutineScheduler::Get();
  ENG_ASSERT(s != nullptr, "a routine awaited outside the routine scheduler");
  if (s) s->RunNext(h_.promise().slot, h_);
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  if (RoutineScheduler* s = RoutineScheduler::Get()) s->WaitSeconds(h.promise().slot, h, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  if (RoutineScheduler* s = RoutineScheduler::Get()) s->WaitFrame(h.promise().slot, h);
}

bool RoutineHandle::running() const {
  RoutineScheduler* s = RoutineScheduler::Get();
  return s && s->Running(*this);
}

RoutineHandle StartRoutine(Component* owner, Routine routine) {
  RoutineScheduler* s = RoutineScheduler::Get();
  if (!s) {
    Log::Error("routines need a running engine");
    return {};
  }
  return s->Start(owner, std::move(routine));
}

void StopRoutine(RoutineHandle handle) {
  if (RoutineScheduler* s = RoutineScheduler::Get()) s->Stop(handle);
}

void StopAllRoutines(Component* owner) {
  if (RoutineScheduler* s = RoutineScheduler::Get()) s->StopAll(owner);
}

}  // namespace eng
