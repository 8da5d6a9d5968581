/*
 * Stores all tweens in fixed chunks of slots and advances them once per frame in the tween stage.
 * Update drops finished entries, then moves each top-level tween with Goto, which reads the start
 * value when the delay is over, works out loop and position, and either applies a value or drives
 * a sequence's children. Children are reached through their sequence, which calls Goto on them in
 * turn. User code can run in the middle of this and create or kill tweens, so entries never move,
 * kills only mark them, and slots are cleared and reused in Reap alone. That is why state and
 * generation are checked again after calls that may run user code.
 */
#include "platform/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace eng {

namespace {

// Getters and setters of every value kind, read and written as 4D values.
template <class Get>
bool ReadsValue(const Get& get) {
  // False for an unset accessor as well as for an empty function, so Startup can skip the read and
  // keep the entry's initial start value.
  return std::visit(
      [](const auto& f) {
        if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::monostate>)
          return false;
        else
          return static_cast<bool>(f);
      },
      get);
}

// Widens the getter's result to a Vec4, with 0 in the components it lacks. An empty function must
// be ruled out first with ReadsValue, since calling one throws.
template <class Get>
Vec4 ReadValue(const Get& get) {
  return std::visit(
      [](const auto& f) -> Vec4 {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, std::monostate>)
          return Vec4(0.f);
        else if constexpr (std::is_same_v<F, std::function<float()>>)
          return Vec4(f(), 0.f, 0.f, 0.f);
        else if constexpr (std::is_same_v<F, std::function<Vec2()>>)
          return Vec4(f(), 0.f, 0.f);
        else if constexpr (std::is_same_v<F, std::function<Vec3()>>)
          return Vec4(f(), 0.f);
        else
          return f();
      },
      get);
}

// The counterpart of ReadValue: cuts the Vec4 down to what the setter takes. An unset or empty
// setter is skipped, so such a tween still runs and completes.
template <class Set>
void WriteValue(const Set& set, Vec4 v) {
  std::visit(
      [v](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, std::monostate>) {
        } else if (!f) {
        } else if constexpr (std::is_same_v<F, std::function<void(float)>>) {
          f(v.x);
        } else if constexpr (std::is_same_v<F, std::function<void(Vec2)>>) {
          f(Vec2(v));
        } else if constexpr (std::is_same_v<F, std::function<void(Vec3)>>) {
          f(Vec3(v));
        } else {
          f(v);
        }
      },
      set);
}

}  // namespace

namespace {

// Frame times are float sums; a 0.2 s tween at 0.02 s frames must end on the tenth frame, not the
// eleventh, so marks count as reached within a tiny relative tolerance.
double Tolerance(double mark) { return 1e-6 * (1.0 + std::abs(mark)); }
bool Reached(double pos, double mark) { return pos + Tolerance(mark) >= mark; }

// From a toward b by the fraction t of the shorter arc; t may leave [0, 1] (Back, Elastic,
// curves, incremental loops).
Quat RotateFraction(Quat a, Quat b, float t) {
  // The turn that leads from a to b, expressed in a's own frame; this is why it is multiplied on
  // the right below.
  Quat d = glm::conjugate(a) * b;
  // q and -q are the same rotation, and the one with w >= 0 describes the shorter arc.
  if (d.w < 0.f) d = -d;
  Vec3 v(d.x, d.y, d.z);
  float s = glm::length(v);
  // With almost no turn there is no usable axis, and v / s would divide by nearly zero.
  if (s < 1e-7f) return a;
  // For a 90 degree turn s and w are the sine and cosine of 45 degrees, so atan2 gives 45 and
  // doubling restores 90. A fraction of 1.1 then turns 99 degrees.
  float angle = 2.f * std::atan2(s, d.w);
  return glm::normalize(a * glm::angleAxis(angle * t, v / s));
}

int LoopCount(int loops) { return loops < 0 ? -1 : std::max(loops, 1); }

}  // namespace

// Reserving the spare pool up to its limit keeps Reap from allocating when it stores a list there.
TweenManager::TweenManager() {
  spareChildren_.reserve(kSpareLists);
  Grow();
}

TweenManager::~TweenManager() = default;

TweenManager* TweenManager::Get() {
  Engine* e = Engine::Current();
  return e ? &e->System<TweenManager>() : nullptr;
}

void TweenManager::Run(Stage stage, float dt) {
  if (stage == Stage::Tweens) Update(dt);
}

// Chunks are held by pointer, so adding one leaves existing entries where they are and references
// to them stay valid across user code. The slot lists are reserved to full capacity here, so that
// growth is paid for at this point and not on later pushes.
void TweenManager::Grow() {
  chunks_.push_back(std::make_unique<std::array<Entry, kChunk>>());
  uint32_t base = static_cast<uint32_t>((chunks_.size() - 1) * kChunk);
  size_t cap = capacity();
  free_.reserve(cap);
  active_.reserve(cap);
  reap_.reserve(cap);
  // Pushed from high to low because Allocate takes from the back, which hands out the lowest new
  // slot first.
  for (uint32_t i = kChunk; i-- > 0;) free_.push_back(base + i);
}

uint32_t TweenManager::Allocate() {
  if (free_.empty()) Grow();
  uint32_t slot = free_.back();
  free_.pop_back();
  Entry& e = At(slot);
  // The generation must survive the reset below; starting it afresh would let handles to earlier
  // tweens in this slot match again.
  uint32_t generation = e.generation;
  e = Entry{};  // a reaped slot holds no child list: nothing is freed here
  e.generation = generation;
  e.state = State::Playing;
  e.bornFrame = Time::frameCount();
  return slot;
}

TweenManager::Entry* TweenManager::Resolve(uint32_t slot, uint32_t generation) {
  // Generation 0 belongs to the empty handle, whose index 0 would otherwise name a real slot.
  if (generation == 0 || slot >= capacity()) return nullptr;
  Entry& e = At(slot);
  return e.generation == generation && e.state == State::Playing ? &e : nullptr;
}

const TweenManager::Entry* TweenManager::Resolve(uint32_t slot, uint32_t generation) const {
  if (generation == 0 || slot >= capacity()) return nullptr;
  const Entry& e = At(slot);
  return e.generation == generation && e.state == State::Playing ? &e : nullptr;
}

// Adds up reserved room, not children in use, and includes the lists waiting in the spare pool.
size_t TweenManager::childCapacity() const {
  size_t n = 0;
  for (const auto& chunk : chunks_)
    for (const Entry& e : *chunk) n += e.children.capacity();
  for (const auto& list : spareChildren_) n += list.capacity();
  return n;
}

// The list can still hold finished tweens and ones that have since joined a sequence until the
// next compaction, so both are filtered out. A sequence counts as one.
size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (uint32_t s : active_)
    if (At(s).state == State::Playing && !At(s).inSequence) ++n;
  return n;
}

Tween TweenManager::Create(Kind kind, Prop prop, float duration) {
  uint32_t slot = Allocate();
  Entry& e = At(slot);
  e.kind = kind;
  e.prop = prop;
  // Negative durations become 0; such a tween lands on its end value the first time it is applied.
  e.duration = std::max(duration, 0.f);
  active_.push_back(slot);
  return Tween(slot, e.generation);
}

Sequence TweenManager::CreateSequence() {
  Tween t = Create(Kind::Sequence, Prop::Custom, 0.f);
  if (!spareChildren_.empty()) {
    // Takes over a spare list for its reserved room, so building a sequence need not allocate as
    // long as its children fit.
    At(t.index()).children.swap(spareChildren_.back());
    spareChildren_.pop_back();
  }
  return Sequence(t.index(), t.generation());
}

void TweenManager::SetGetterSetter(Tween t, std::function<Vec4()> get,
                                   std::function<void(Vec4)> set) {
  if (Entry* e = Resolve(t.index(), t.generation())) {
    e->get = std::move(get);
    e->set = std::move(set);
  }
}

// The function type picks the alternative stored in the variant, and ReadValue and WriteValue
// later convert by that alternative.
void TweenManager::SetFloatAccess(Tween t, std::function<float()> get,
                                  std::function<void(float)> set) {
  if (Entry* e = Resolve(t.index(), t.generation())) {
    e->get = std::move(get);
    e->set = std::move(set);
  }
}

void TweenManager::SetVec2Access(Tween t, std::function<Vec2()> get,
                                 std::function<void(Vec2)> set) {
  if (Entry* e = Resolve(t.index(), t.generation())) {
    e->get = std::move(get);
    e->set = std::move(set);
  }
}

void TweenManager::SetVec3Access(Tween t, std::function<Vec3()> get,
                                 std::function<void(Vec3)> set) {
  if (Entry* e = Resolve(t.index(), t.generation())) {
    e->get = std::move(get);
    e->set = std::move(set);
  }
}

void TweenManager::SetRotationAccess(Tween t, std::function<Quat()> get,
                                     std::function<void(Quat)> set) {
  if (Entry* e = Resolve(t.index(), t.generation())) {
    e->getQ = std::move(get);
    e->setQ = std::move(set);
  }
}

void TweenManager::SetEndValue(Tween t, Vec4 end) {
  if (Entry* e = Resolve(t.index(), t.generation())) e->end = end;
}

void TweenManager::SetEndRotation(Tween t, Quat end) {
  if (Entry* e = Resolve(t.index(), t.generation())) e->qEnd = end;
}

void TweenManager::SetTransform(Tween t, Transform& tr) {
  if (Entry* e = Resolve(t.index(), t.generation())) {
    // A plain pointer that does not keep the transform alive. The target set beside it is what
    // TargetGone checks before the tween is driven.
    e->transform = &tr;
    e->target = detail::TargetOf(tr);
    e->targetSet = true;
  }
}

// A tween without a target is never considered gone.
bool TweenManager::TargetGone(const Entry& e) const { return e.targetSet && !e.target.alive.get(); }

// True for an endless sequence whose children are all killed or have lost their targets, so Update
// can stop it instead of looping over nothing.
bool TweenManager::LoopsForNothing(const Entry& e) const {
  if (e.kind != Kind::Sequence || e.loops >= 0 || e.children.empty()) return false;
  for (const Child& c : e.children) {
    if (c.slot == kNoSlot) return false;  // a callback still runs every loop
    const Entry& ce = At(c.slot);
    if (!ce.killed && !TargetGone(ce)) return false;
  }
  return true;
}

// The delay counts once, not per loop: 0.5 s of delay and 3 loops of 1 s make 3.5 s.
double TweenManager::TotalDuration(const Entry& e) const {
  int n = LoopCount(e.loops);
  if (n < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(e.delay) + static_cast<double>(e.duration) * n;
}

// Runs once per tween, when its delay is over. It reads the start value and turns a relative end
// into an absolute one.
void TweenManager::Startup(uint32_t slot) {
  Entry& e = At(slot);
  e.started = true;
  switch (e.prop) {
    case Prop::Position:
      e.start = Vec4(e.transform->position(), 0.f);
      break;
    case Prop::LocalPosition:
      e.start = Vec4(e.transform->localPosition(), 0.f);
      break;
    case Prop::LocalScale:
      e.start = Vec4(e.transform->localScale(), 0.f);
      break;
    case Prop::Rotation:
      e.qStart = e.transform->rotation();
      break;
    case Prop::LocalRotation:
      e.qStart = e.transform->localRotation();
      break;
    case Prop::Custom:
      if (e.kind == Kind::Rotation) {
        if (e.getQ) e.qStart = e.getQ();
      } else if (e.kind == Kind::Sequence) {
        // From here on the timeline is fixed and additions are refused.
        e.locked = true;
      } else if (e.kind != Kind::Delay && ReadsValue(e.get)) {
        Vec4 v = ReadValue(e.get);  // user code: may create tweens, but chunks never move
        At(slot).start = v;
      }
      break;
  }
  Entry& f = At(slot);
  // A start of 2 with a relative end of 3 gives an end of 5. For rotations the offset is applied
  // in the start rotation's own frame.
  if (f.relative) {
    if (f.kind == Kind::Rotation)
      f.qEnd = f.qStart * f.qEnd;
    else
      f.end = f.start + f.end;
  }
}

// Writes the value for one moment. frac is the linear position within the loop, before easing, and
// loop is the zero-based loop number, which decides Yoyo direction and Incremental offset.
// Sequences and delays have no value of their own.
void TweenManager::ApplyAt(uint32_t slot, float frac, int64_t loop) {
  Entry& e = At(slot);
  if (e.kind == Kind::Delay || e.kind == Kind::Sequence) return;
  float t = frac;
  // Odd loops run backwards, so a Yoyo tween with 2 loops finishes at its start value.
  if (e.loopType == LoopType::Yoyo && (loop % 2) != 0) t = 1.f - t;
  float p = e.useCurve ? e.curve.Evaluate(t) : EvaluateEase(e.ease, t, e.overshoot);
  // Each earlier loop adds one whole change: from 0 to 10, halfway through loop 2 gives 0 + 10 *
  // 2.5 = 25. Loop 0 needs no offset.
  bool incremental = e.loopType == LoopType::Incremental && loop > 0;
  if (e.kind == Kind::Rotation) {
    Quat q;
    if (incremental)
      q = RotateFraction(e.qStart, e.qEnd, static_cast<float>(loop) + p);
    else if (p == 1.f)
      q = e.qEnd;
    else if (p == 0.f)
      q = e.qStart;
    else
      q = RotateFraction(e.qStart, e.qEnd, p);
    switch (e.prop) {
      case Prop::Rotation:
        e.transform->SetRotation(q);
        break;
      case Prop::LocalRotation:
        e.transform->SetLocalRotation(q);
        break;
      default:
        if (e.setQ) e.setQ(q);
        break;
    }
  } else {
    Vec4 change = e.end - e.start;
    Vec4 v;
    if (incremental)
      v = e.start + change * (static_cast<float>(loop) + p);
    else if (p == 1.f)
      v = e.end;  // exact: a finished tween lands on its end value
    else if (p == 0.f)
      v = e.start;
    else
      v = e.start + change * p;
    switch (e.prop) {
      case Prop::Position:
        e.transform->SetPosition(Vec3(v));
        break;
      case Prop::LocalPosition:
        e.transform->SetLocalPosition(Vec3(v));
        break;
      case Prop::LocalScale:
        e.transform->SetLocalScale(Vec3(v));
        break;
      default:
        WriteValue(e.set, v);
        break;
    }
  }
  Entry& f = At(slot);
  // The setter above is user code and may have killed this tween, so its state is checked again
  // before the update action runs.
  if (f.hasOnUpdate && f.state == State::Playing && !f.killed) f.onUpdate();
}

// Places a tween at pos seconds from its beginning, delay included, and returns true once all its
// loops are over. With a delay of 0.5, a duration of 1 and 3 loops, pos 2.7 leaves 2.2 after the
// delay: loop 2, local time 0.2, not done.
bool TweenManager::Goto(uint32_t slot, double pos) {
  Entry& e = At(slot);
  if (!e.started) {
    // While the delay runs nothing is read, so changes made to the value in the meantime still
    // count.
    if (!Reached(pos, e.delay)) return false;
    Startup(slot);
  }
  Entry& f = At(slot);
  // The getter called by Startup may have killed the tween.
  if (f.state != State::Playing || f.killed) return false;
  double p = std::max(pos - static_cast<double>(f.delay), 0.0);
  double d = f.duration;
  int n = LoopCount(f.loops);
  bool done = false;
  int64_t loop = 0;
  double local = 0.0;
  // Also catches a zero duration with finite loops, which is done as soon as the delay is over.
  // Overshooting time is dropped by pinning to the end of the last loop.
  if (n >= 0 && Reached(p, d * n)) {
    done = true;
    loop = n - 1;
    local = d;
  } else if (d > 0.0) {
    // The tolerance puts a sum just short of a boundary into the next loop: with d = 0.2, p =
    // 0.3999999 gives loop 2. The local time then comes out slightly negative, and the clamp makes
    // it 0.
    loop = static_cast<int64_t>(std::floor((p + Tolerance(p)) / d));
    local = std::clamp(p - static_cast<double>(loop) * d, 0.0, d);
  } else {
    local = d;  // zero length, looping forever: hold the end value
  }
  if (f.kind == Kind::Sequence) {
    GotoSequenceLoop(slot, loop, local);
  } else {
    float frac = d > 0.0 ? static_cast<float>(local / d) : 1.f;
    if (done) frac = 1.f;
    ApplyAt(slot, frac, loop);
  }
  return done;
}

// Catches up one loop at a time, so a frame longer than a loop still runs the completions and
// callbacks of each loop it passes.
void TweenManager::GotoSequenceLoop(uint32_t slot, int64_t loop, double local) {
  const double d = At(slot).duration;
  while (At(slot).seqLoop < loop) {
    AdvanceSequenceTo(slot, d);  // finish the current loop: ends, completions, callbacks
    Entry& e = At(slot);
    // One of the actions just run may have killed the sequence.
    if (e.state != State::Playing || e.killed) return;
    ++e.seqLoop;
    // A Yoyo loop starts where the last one stopped, at the end or the start of the timeline, so
    // it neither rewinds nor resets seqPos.
    if (e.loopType != LoopType::Yoyo) RewindSequence(slot);
    for (Child& c : At(slot).children) {
      // These flags hold for one loop; clearing them lets callbacks and completions run again in
      // the next.
      c.fired = false;
      if (c.slot != kNoSlot) At(c.slot).loopDone = false;
    }
    if (At(slot).loopType != LoopType::Yoyo) At(slot).seqPos = 0.0;
  }
  AdvanceSequenceTo(slot, local);
}

// Moves the timeline from its last position to local and drives every child that the step touches.
// Callbacks and completions run on forward steps only.
void TweenManager::AdvanceSequenceTo(uint32_t slot, double local) {
  Entry& e = At(slot);
  const double d = e.duration;
  bool mirrored = e.loopType == LoopType::Yoyo && (e.seqLoop % 2) != 0;
  // On a mirrored loop time runs from the end down: in a 2 s sequence, local 0.5 means position
  // 1.5.
  double to = mirrored ? d - local : local;
  double from = e.seqPos;
  e.seqPos = to;
  bool forward = to >= from;
  double lo = std::min(from, to), hi = std::max(from, to);
  // Remembered so that the loop can stop if a child's callback kills this sequence.
  const uint32_t generation = e.generation;
  size_t count = e.children.size();
  for (size_t k = 0; k < count; ++k) {
    Entry& s = At(slot);
    if (s.generation != generation || s.state != State::Playing || s.killed) return;
    // Going backwards visits the children in reverse, so where two of them write the same property
    // the earlier one is applied last and its value stands.
    Child& c = s.children[forward ? k : count - 1 - k];
    if (c.slot == kNoSlot) {
      if (forward && !c.fired && Reached(to, c.at)) {
        c.fired = true;
        if (c.callback) c.callback();
      }
      continue;
    }
    uint32_t cs = c.slot;
    double at = c.at;
    Entry& ce = At(cs);
    if (ce.killed || ce.state != State::Playing) continue;
    if (TargetGone(ce)) {  // its object is gone: it stops quietly, the sequence goes on
      ce.killed = true;
      continue;
    }
    // Already completed in this loop; going on would write its end value again over whatever has
    // changed the property since.
    if (forward && ce.loopDone) continue;
    double total = TotalDuration(ce);
    // Skips children outside the step. One spanning 1 to 1.5 is skipped for a step from 0.2 to
    // 0.4, but driven for 1.4 to 1.7, which carries it past its end so that it completes.
    if (at > hi + Tolerance(hi) || at + total < lo - Tolerance(lo)) continue;
    // A backward step past the child's start is held at 0, which puts a started child back on its
    // start value.
    bool end = Goto(cs, std::max(to - at, 0.0));
    Entry& ce2 = At(cs);
    if (end && forward && !ce2.loopDone && !ce2.killed && ce2.state == State::Playing) {
      ce2.loopDone = true;
      if (ce2.onComplete) ce2.onComplete();
    }
  }
}

// Puts started children back at the beginning for the next loop, without running callbacks or
// completions. It goes from last to first, so the earliest tween on a shared property has the
// final say. Children that have not started have no start value to return to.
void TweenManager::RewindSequence(uint32_t slot) {
  Entry& e = At(slot);
  for (size_t k = e.children.size(); k-- > 0;) {
    const Child& c = At(slot).children[k];
    if (c.slot == kNoSlot) continue;
    uint32_t cs = c.slot;
    Entry& ce = At(cs);
    if (!ce.started || ce.killed || TargetGone(ce)) continue;
    if (ce.kind == Kind::Sequence) {
      RewindSequence(cs);
      Entry& ce2 = At(cs);
      // A nested sequence must replay from its own first loop, so its progress and its children's
      // flags are reset too.
      ce2.seqLoop = 0;
      ce2.seqPos = 0.0;
      for (Child& g : ce2.children) {
        g.fired = false;
        if (g.slot != kNoSlot) At(g.slot).loopDone = false;
      }
    } else {
      ApplyAt(cs, 0.f, 0);
    }
  }
}

// Ends a top-level tween at once, but leaves clearing it to Reap, since one of its functions may
// be running. Children are marked killed along with it.
void TweenManager::Finish(uint32_t slot) {
  Entry& e = At(slot);
  if (e.state != State::Playing) return;
  e.state = State::Done;
  // Makes existing handles stale. 0 is skipped on wrap-around because it means the empty handle.
  if (++e.generation == 0) e.generation = 1;
  for (const Child& c : e.children)
    if (c.slot != kNoSlot) {
      Entry& ce = At(c.slot);
      if (ce.state == State::Playing && !ce.killed)
        if (++ce.generation == 0) ce.generation = 1;
      ce.killed = true;
    }
  // A nested entry is left out because Reap gets to it through its sequence; listing it as well
  // would free the slot twice.
  if (!e.inSequence) reap_.push_back(slot);
}

void TweenManager::KillSlot(uint32_t slot) {
  Entry& e = At(slot);
  if (e.state != State::Playing) return;
  // A nested tween is only flagged: its sequence still refers to the slot, so the slot must stay
  // taken until the sequence is reaped.
  if (e.inSequence) {
    if (e.killed) return;
    e.killed = true;
    if (++e.generation == 0) e.generation = 1;
    return;
  }
  Finish(slot);
}

// A matching sequence counts as 1 and its children are not searched, since they end with it.
// Otherwise each matching child counts: three nested tweens on one transform return 3.
int TweenManager::KillKeyIn(uint32_t slot, const void* key) {
  Entry& e = At(slot);
  if (e.state != State::Playing || e.killed) return 0;
  if (e.targetSet && e.target.key == key) {
    KillSlot(slot);
    return 1;
  }
  int n = 0;
  if (e.kind == Kind::Sequence)
    for (size_t k = 0; k < e.children.size(); ++k) {
      uint32_t cs = At(slot).children[k].slot;
      if (cs != kNoSlot) n += KillKeyIn(cs, key);
    }
  return n;
}

int TweenManager::KillTargetKey(const void* key) {
  if (!key) return 0;
  int n = 0;
  for (size_t i = 0; i < active_.size(); ++i)
    if (!At(active_[i]).inSequence) n += KillKeyIn(active_[i], key);
  return n;
}

// Returns the number of top-level tweens stopped, so a sequence counts as one. Killing does not
// change active_, which makes it possible to call this while Update walks the list.
int TweenManager::KillAllTweens() {
  int n = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    const Entry& e = At(active_[i]);
    if (e.state != State::Playing || e.inSequence) continue;
    KillSlot(active_[i]);
    ++n;
  }
  return n;
}

void TweenManager::Reap() {
  // Runs outside any callback: clearing functions here cannot destroy one that is executing.
  for (size_t i = 0; i < reap_.size(); ++i) {
    uint32_t slot = reap_[i];
    Entry& e = At(slot);
    for (const Child& c : e.children)
      if (c.slot != kNoSlot) reap_.push_back(c.slot);  // nested ones go the same way
    // Only the slot's contents are cleared; its generation stays as it is for Allocate to carry
    // on.
    e.state = State::Free;
    e.get = std::monostate{};
    e.set = std::monostate{};
    e.getQ = nullptr;
    e.setQ = nullptr;
    e.onComplete = nullptr;
    e.onUpdate = nullptr;
    e.hasOnUpdate = false;
    if (e.children.capacity() > 0) {
      // Kept for the next sequence if the spare pool has room and the list is not a long one.
      e.children.clear();
      if (spareChildren_.size() < kSpareLists && e.children.capacity() <= kSpareListLength)
        spareChildren_.push_back(std::move(e.children));
      // Frees a list that was not handed to the pool and leaves this slot without reserved room,
      // as Allocate expects.
      std::vector<Child>().swap(e.children);
    }
    e.curve = AnimationCurve();
    e.target = {};
    e.transform = nullptr;
    free_.push_back(slot);
  }
  reap_.clear();
}

void TweenManager::Update(float dt) {
  if (updating_) return;  // a callback cannot re-enter the update
  updating_ = true;
  // Has to come before Reap: a freed slot still listed here could be reused and listed a second
  // time, and its tween would then advance twice per frame.
  std::erase_if(active_, [this](uint32_t s) {
    const Entry& e = At(s);
    return e.state != State::Playing || e.inSequence;
  });
  Reap();
  const int frame = Time::frameCount();
  const size_t n = active_.size();  // tweens created during this update wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    uint32_t slot = active_[i];
    Entry& e = At(slot);
    // Earlier callbacks in this pass may have finished this tween or put it in a sequence. One
    // created in this frame waits for the next, whether it was made before or during the update.
    if (e.state != State::Playing || e.inSequence || e.bornFrame == frame) continue;
    if (TargetGone(e) || LoopsForNothing(e)) {  // stops quietly: no completion
      KillSlot(slot);
      continue;
    }
    e.elapsed += dt;
    // The generation changes when the tween is killed, so comparing it after Goto shows whether a
    // callback did so; a killed tween must not complete.
    const uint32_t generation = e.generation;
    bool done = Goto(slot, e.elapsed);
    Entry& f = At(slot);
    if (done && f.generation == generation && f.state == State::Playing) {
      // Finishing first means the tween's handle already reads as inactive inside its own
      // completion action.
      Finish(slot);
      if (f.onComplete) f.onComplete();  // kept alive until the reap below
    }
  }
  std::erase_if(active_, [this](uint32_t s) {
    const Entry& e = At(s);
    return e.state != State::Playing || e.inSequence;
  });
  Reap();
  updating_ = false;
}

// Moves a top-level tween under a sequence at time at, and returns false with nothing changed when
// the sequence has started or the tween does not qualify.
bool TweenManager::AddToSequence(uint32_t seq, Tween t, double at, const char* what) {
  Entry* s = &At(seq);
  if (!ENG_ASSERT(!s->locked,
                  std::string("Sequence.") + what + ": the sequence has already started"))
    return false;
  if (!ENG_ASSERT(t.index() != seq,
                  std::string("Sequence.") + what + ": a sequence cannot hold itself"))
    return false;
  Entry* c = Resolve(t.index(), t.generation());
  if (!c) return false;  // empty or finished handle: nothing to add
  // Elapsed time is tested as well because a tween still in its delay has not started but has
  // already advanced.
  if (c->inSequence || c->started || c->elapsed > 0.0) {
    Log::Warning(std::string("Sequence.") + what +
                 ": only a tween that has not started and is in no sequence can be added");
    return false;
  }
  // From now on Update passes over this entry and only the sequence drives it.
  c->inSequence = true;
  c->parent = seq;
  if (c->loops < 0) c->loops = 1;  // an endless tween would never let the sequence go on
  // Dropped from the active list at the next compaction: erasing now could upset an update
  // that is iterating it (sequences may be built in callbacks).
  double total = TotalDuration(*c);
  s->children.push_back(Child{t.index(), at, nullptr, false});
  s->lastStart = at;
  // Grows and never shrinks: a 0.5 s tween at 0.4 extends a 0.4 s sequence to 0.9, but leaves a 2
  // s one as it is.
  s->duration = std::max(s->duration, static_cast<float>(at + total));
  return true;
}

}  // namespace eng
