/*
 * Turns the public tween calls into work on the TweenManager's entries. Creation functions ask the
 * manager for a slot, store the accessors or transform and the end value in it, and hand back a
 * slot index with a generation. Settings and sequence calls resolve that pair to its entry and
 * change the fields directly, or do nothing when it no longer resolves. No animated value is read
 * or written here; that waits until the manager's update reaches the tween. Without an engine,
 * creation logs an error and returns an empty handle, on which chained settings have no effect.
 */
#include "platform/tween/tween.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/tween_manager.h"

namespace eng {

namespace detail {
// The const_cast is needed because the Ref is built from a non-const pointer; the object itself is
// not changed here.
TweenTarget TargetOf(const Object* o) {
  return TweenTarget{o, Ref<Object>(const_cast<Object*>(o))};
}
// The key is the transform's address, but whether it still exists is read from its game object,
// the Object that the Ref follows.
TweenTarget TargetOf(const Transform& t) { return TweenTarget{&t, Ref<Object>(&t.gameObject())}; }
}  // namespace detail

namespace {

// For the creation functions, where a missing engine is worth reporting. Settings and kills call
// TweenManager::Get directly and stay silent.
TweenManager* Manager() {
  TweenManager* m = TweenManager::Get();
  if (!m) Log::Error("tweens need a running engine");
  return m;
}

using Kind = TweenManager::Kind;
using Prop = TweenManager::Prop;

Tween MakeCustom(Kind kind, std::function<Vec4()> get, std::function<void(Vec4)> set, Vec4 end,
                 float duration) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  Tween t = m->Create(kind, Prop::Custom, duration);
  m->SetGetterSetter(t, std::move(get), std::move(set));
  m->SetEndValue(t, end);
  return t;
}

// Shared by the move and scale helpers. The three components travel in a Vec4 with w = 0, and
// SetTransform also makes the transform the tween's target.
Tween MakeTransform(Transform& tr, Prop prop, Vec4 end, float duration) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  Tween t = m->Create(Kind::Vec3, prop, duration);
  m->SetTransform(t, tr);
  m->SetEndValue(t, end);
  return t;
}

// Rotations keep their end in a separate quaternion, hence SetEndRotation instead of SetEndValue.
Tween MakeTransformRotation(Transform& tr, Prop prop, Quat end, float duration) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  Tween t = m->Create(Kind::Rotation, prop, duration);
  m->SetTransform(t, tr);
  m->SetEndRotation(t, end);
  return t;
}

}  // namespace

// ---- handle settings ------------------------------------------------------------------------

template <class Self>
bool TweenHandle<Self>::IsActive() const {
  TweenManager* m = TweenManager::Get();
  const TweenManager::Entry* e = m ? m->Resolve(index_, generation_) : nullptr;
  // A nested tween whose target has vanished is only flagged as killed and its generation stays
  // the same, so resolving the handle is not enough.
  return e && !e->killed;
}

template <class Self>
bool TweenHandle<Self>::IsStarted() const {
  TweenManager* m = TweenManager::Get();
  const TweenManager::Entry* e = m ? m->Resolve(index_, generation_) : nullptr;
  return e && e->started;
}

template <class Self>
void TweenHandle<Self>::Kill() const {
  // KillSlot takes a bare slot index, so the generation has to match first; otherwise an old
  // handle would stop whichever tween uses the slot now.
  if (TweenManager* m = TweenManager::Get())
    if (m->Resolve(index_, generation_)) m->KillSlot(index_);
}

// Declares m and e in the calling method, so it can stand only once in a scope and must come
// before any use of them. Returning self() lets a chain of settings run on when the handle is
// empty or stale.
#define ENG_TWEEN_ENTRY_OR_RETURN                                         \
  TweenManager* m = TweenManager::Get();                                  \
  TweenManager::Entry* e = m ? m->Resolve(index_, generation_) : nullptr; \
  if (!e) return self()

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease, float overshoot) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  e->ease = ease;
  e->overshoot = overshoot;
  // Drops a curve set earlier, because ApplyAt prefers the curve for as long as this flag is set.
  e->useCurve = false;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(const AnimationCurve& curve) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  e->curve = curve;
  // An empty curve leaves the tween on its named ease.
  e->useCurve = !curve.empty();
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  // Negative delays become 0.
  e->delay = seconds > 0.f ? seconds : 0.f;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLoops(int loops, LoopType type) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  // Stored as -1 for endless or a count of at least 1: -5 becomes -1, 0 becomes 1 and 3 stays 3.
  e->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  // An endless tween has no finite length to place on a timeline, so inside a sequence it plays
  // once, the same rule AddToSequence applies.
  if (e->inSequence && e->loops < 0) e->loops = 1;
  e->loopType = type;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetRelative(bool relative) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  // Startup folds the offset into the end value a single time, so changing the flag after that
  // could not alter the motion.
  if (!ENG_ASSERT(!e->started, "SetRelative on a tween that has started has no effect"))
    return self();
  e->relative = relative;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetTarget(const Object* target) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  e->target = detail::TargetOf(target);
  // With a null target the tween counts as having none: it is not stopped for a lost target and
  // KillTarget does not match it.
  e->targetSet = target != nullptr;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetTarget(const Transform& target) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  e->target = detail::TargetOf(target);
  e->targetSet = true;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnComplete(std::function<void()> action) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  e->onComplete = std::move(action);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnUpdate(std::function<void()> action) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  e->onUpdate = std::move(action);
  // ApplyAt tests this flag before it calls the function, so passing an empty function switches
  // the updates off.
  e->hasOnUpdate = static_cast<bool>(e->onUpdate);
  return self();
}

// The method bodies live in this source file, so both handle types are instantiated here for other
// code to link against.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

// ---- sequences ------------------------------------------------------------------------------

Sequence& Sequence::Append(Tween t) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  // The current length is the start time: with 0.4 s already on the timeline, the new tween starts
  // at 0.4 and AddToSequence extends the length from there.
  m->AddToSequence(index_, t, e->duration, "Append");
  return *this;
}

Sequence& Sequence::Join(Tween t) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  // Starts with the latest addition, which may also be an interval. A longer tween extends the
  // sequence, a shorter one leaves its length alone.
  m->AddToSequence(index_, t, e->lastStart, "Join");
  return *this;
}

Sequence& Sequence::Insert(float time, Tween t) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  m->AddToSequence(index_, t, time > 0.f ? time : 0.f, "Insert");
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  if (!ENG_ASSERT(!e->locked, "Sequence.AppendInterval: the sequence has already started"))
    return *this;
  // A Join after the interval starts together with it: at length 1, a 0.5 s interval sets
  // lastStart to 1 and the length to 1.5.
  e->lastStart = e->duration;
  if (seconds > 0.f) e->duration += seconds;
  return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> action) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  if (!ENG_ASSERT(!e->locked, "Sequence.InsertCallback: the sequence has already started"))
    return *this;
  double at = time > 0.f ? time : 0.f;
  // kNoSlot marks the child as a callback. lastStart is left alone, so a following Join still
  // lines up with the last tween or interval.
  e->children.push_back(TweenManager::Child{TweenManager::kNoSlot, at, std::move(action), false});
  // A callback past the end stretches the loop so that it can be reached: at 2 s in a 1.5 s
  // sequence, the length becomes 2.
  if (at > e->duration) e->duration = static_cast<float>(at);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> action) {
  ENG_TWEEN_ENTRY_OR_RETURN;
  // The time is fixed now, so tweens appended later do not push the callback back.
  return InsertCallback(e->duration, std::move(action));
}

float Sequence::Duration() const {
  TweenManager* m = TweenManager::Get();
  const TweenManager::Entry* e = m ? m->Resolve(index_, generation_) : nullptr;
  return e ? e->duration : 0.f;
}

#undef ENG_TWEEN_ENTRY_OR_RETURN

// ---- creation -------------------------------------------------------------------------------

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  Tween t = m->Create(Kind::Float, Prop::Custom, duration);
  m->SetFloatAccess(t, std::move(get), std::move(set));
  // Values of every size are interpolated as Vec4; a float uses x alone and the rest stays 0.
  m->SetEndValue(t, Vec4(end, 0.f, 0.f, 0.f));
  return t;
}

Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  Tween t = m->Create(Kind::Vec2, Prop::Custom, duration);
  m->SetVec2Access(t, std::move(get), std::move(set));
  m->SetEndValue(t, Vec4(end, 0.f, 0.f));
  return t;
}

Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  Tween t = m->Create(Kind::Vec3, Prop::Custom, duration);
  m->SetVec3Access(t, std::move(get), std::move(set));
  m->SetEndValue(t, Vec4(end, 0.f));
  return t;
}

Tween To(std::function<Vec4()> get, std::function<void(Vec4)> set, Vec4 end, float duration) {
  return MakeCustom(Kind::Vec4, std::move(get), std::move(set), end, duration);
}

Tween ToRotation(std::function<Quat()> get, std::function<void(Quat)> set, Quat end,
                 float duration) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  Tween t = m->Create(Kind::Rotation, Prop::Custom, duration);
  m->SetRotationAccess(t, std::move(get), std::move(set));
  m->SetEndRotation(t, end);
  return t;
}

Tween DOVirtualDelay(float seconds, std::function<void()> action) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  // The wait is the tween's duration, so it needs no getter or setter. Zero or negative seconds
  // complete on its first update.
  Tween t = m->Create(Kind::Delay, Prop::Custom, seconds);
  t.OnComplete(std::move(action));
  return t;
}

Tween DOMove(Transform& t, Vec3 end, float duration) {
  return MakeTransform(t, Prop::Position, Vec4(end, 0.f), duration);
}
Tween DOLocalMove(Transform& t, Vec3 end, float duration) {
  return MakeTransform(t, Prop::LocalPosition, Vec4(end, 0.f), duration);
}
// The angles become a quaternion here, so the number of degrees is not kept: from no rotation, an
// end of 270 about one axis turns 90 the other way.
Tween DORotate(Transform& t, Vec3 eulerEnd, float duration) {
  return MakeTransformRotation(t, Prop::Rotation, Euler(eulerEnd), duration);
}
Tween DOLocalRotate(Transform& t, Vec3 eulerEnd, float duration) {
  return MakeTransformRotation(t, Prop::LocalRotation, Euler(eulerEnd), duration);
}
Tween DORotateQuaternion(Transform& t, Quat end, float duration) {
  return MakeTransformRotation(t, Prop::Rotation, end, duration);
}
Tween DOLocalRotateQuaternion(Transform& t, Quat end, float duration) {
  return MakeTransformRotation(t, Prop::LocalRotation, end, duration);
}
Tween DOScale(Transform& t, Vec3 end, float duration) {
  return MakeTransform(t, Prop::LocalScale, Vec4(end, 0.f), duration);
}
Tween DOScale(Transform& t, float end, float duration) { return DOScale(t, Vec3(end), duration); }

Sequence DOSequence() {
  TweenManager* m = Manager();
  return m ? m->CreateSequence() : Sequence();
}

// ---- control --------------------------------------------------------------------------------

void Kill(Tween t) { t.Kill(); }

int KillTarget(const Object* target) {
  TweenManager* m = TweenManager::Get();
  // A null target returns 0 at once.
  return m && target ? m->KillTargetKey(target) : 0;
}

int KillTarget(const Transform& target) {
  TweenManager* m = TweenManager::Get();
  return m ? m->KillTargetKey(&target) : 0;
}

int KillAll() {
  TweenManager* m = TweenManager::Get();
  return m ? m->KillAllTweens() : 0;
}

}  // namespace eng
