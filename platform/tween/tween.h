// The tweening library's game-facing API: handles to tweens and sequences, transform helpers and
// generic getter/setter tweens. The tweens themselves live in the TweenManager (tween_manager.h),
// an engine system that advances them once per frame in Stage::Tweens. Depends on core.
//
//   eng::Tween t = eng::DOScale(transform(), Vec3(1), 0.2f)   // plays at once, OutQuad
//                      .SetEase(eng::Ease::OutBack)
//                      .OnComplete([this] { ready = true; });
//   eng::Kill(t);                       // stops it where it is; OnComplete never runs
//   eng::KillTarget(transform());       // every tween on that transform
//
//   eng::Sequence s = eng::DOSequence();
//   s.Append(eng::DOScale(btn, Vec3(1), 0.4f))           // 0 .. 0.4
//       .Join(eng::DORotate(btn, Vec3(0, 0, -2), 1.f))   // 0 .. 1
//       .Append(eng::DOScale(btn, Vec3(0.95f), 0.5f))    // 1 .. 1.5
//       .SetLoops(-1);                                   // Restart unless a LoopType is named
//
//   eng::To([&] { return drag; }, [&](float v) { drag = v; }, 0.1f, 1.5f).SetTarget(body);
//
// Semantics: a tween reads its start value when it starts (its first update, or the end of its
// delay), so changes made between creation and start are honoured. A tween created in a frame
// starts advancing in the next frame's tween stage; its time is game time. A tween with a target
// stops quietly (no OnComplete) once that target is destroyed; give generic tweens a target
// (SetTarget) whenever the getter/setter touch an object. An endless sequence stops the same way
// once none of its tweens is left (no callbacks, every tween's target gone). Sequenced tweens are
// driven by their sequence only; killing a sequence kills its tweens. Handles are index +
// generation and read as inactive once the tween is killed or completed; every call on a stale or
// empty handle is a no-op.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/curve.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/ease.h"

namespace eng {

enum class LoopType {
  Restart,      // every loop plays from the start value to the end value
  Yoyo,         // odd loops play backwards
  Incremental,  // every loop continues from where the previous one ended
};

class TweenManager;

namespace detail {
// Identity of a tween's target: `key` names it (a Transform is keyed by its own address), `alive`
// tells whether it still exists.
struct TweenTarget {
  const void* key = nullptr;
  Ref<Object> alive;
};
TweenTarget TargetOf(const Object* o);
TweenTarget TargetOf(const Transform& t);
}  // namespace detail

// Fluent settings shared by tweens and sequences. Settings are meant to be made right after
// creation; changing loops or delay of a running tween takes effect from its current position.
template <class Self>
class TweenHandle {
 public:
  TweenHandle() = default;

  bool IsActive() const;  // exists: not completed, not killed
  // Whether it has begun moving (its delay is over and its start value read).
  bool IsStarted() const;
  void Kill() const;

  Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
  Self& SetEase(const AnimationCurve& curve);  // curve over normalised time 0..1
  Self& SetDelay(float seconds);
  // n loops in all (0 or 1: once; negative, e.g. -1: forever).
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value becomes an offset added to the start value. Only before the tween starts
  // (ENG_ASSERT; ignored in release).
  Self& SetRelative(bool relative = true);
  Self& SetTarget(const Object* target);
  Self& SetTarget(const Transform& target);
  Self& OnComplete(std::function<void()> action);
  Self& OnUpdate(std::function<void()> action);  // after every applied value

  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }
  bool operator==(const TweenHandle& o) const {
    return index_ == o.index_ && generation_ == o.generation_;
  }

 protected:
  friend class TweenManager;
  TweenHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  Self& self() { return static_cast<Self&>(*this); }

  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0: the empty handle
};

class Tween : public TweenHandle<Tween> {
 public:
  Tween() = default;

 private:
  friend class TweenManager;
  friend class Sequence;
  using TweenHandle::TweenHandle;
};

// A timeline of tweens, intervals and callbacks. Build it in the frame it was created (it starts
// advancing the next frame; a later addition is the caller's mistake: ENG_ASSERT, and in release
// it is refused). Only tweens that have not
// started yet and belong to no other sequence can be added; give them their delay and loops first
// (their length is fixed when added). Nested tweens with infinite loops play once. A sequence
// plays linearly; its eases are those of its tweens. A nested tween reads its start value when
// the sequence first reaches it and keeps it for every loop; a Restart loop first rewinds the
// nested tweens to their start values, a Yoyo loop plays the timeline backwards (completions and
// callbacks fire on forward passes only), Incremental acts as Restart. A nested tween's completion
// action runs every loop.
class Sequence : public TweenHandle<Sequence> {
 public:
  Sequence() = default;
  operator Tween() const { return Tween(index_, generation_); }  // NOLINT: a sequence is a tween

  Sequence& Append(Tween t);                // after the current end
  Sequence& Join(Tween t);                  // with the last appended or inserted one
  Sequence& Insert(float time, Tween t);    // at an absolute time
  Sequence& AppendInterval(float seconds);  // a pause at the end
  Sequence& AppendCallback(std::function<void()> action);
  Sequence& InsertCallback(float time, std::function<void()> action);
  float Duration() const;  // one loop

 private:
  friend class TweenManager;
  using TweenHandle::TweenHandle;
};

// ---- creation -------------------------------------------------------------------------------
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
// Color is Vec4: all four channels interpolate together.
Tween To(std::function<Vec4()> get, std::function<void(Vec4)> set, Vec4 end, float duration);
// A rotation, taken the shortest way.
Tween ToRotation(std::function<Quat()> get, std::function<void(Quat)> set, Quat end,
                 float duration);
// A pause that only times its OnComplete (a sequence-less wait).
Tween DOVirtualDelay(float seconds, std::function<void()> action);

// Transform tweens; the target is the transform, so KillTarget(transform) stops them.
Tween DOMove(Transform& t, Vec3 end, float duration);       // world position
Tween DOLocalMove(Transform& t, Vec3 end, float duration);  // local position
// Rotations to Euler angles in degrees (Euler(x, y, z) of math.h), the shortest way.
Tween DORotate(Transform& t, Vec3 eulerEnd, float duration);       // world rotation
Tween DOLocalRotate(Transform& t, Vec3 eulerEnd, float duration);  // local rotation
Tween DORotateQuaternion(Transform& t, Quat end, float duration);
Tween DOLocalRotateQuaternion(Transform& t, Quat end, float duration);
Tween DOScale(Transform& t, Vec3 end, float duration);  // local scale
Tween DOScale(Transform& t, float end, float duration);

Sequence DOSequence();

// ---- control --------------------------------------------------------------------------------
void Kill(Tween t);  // never completes; a killed sequence kills its tweens
// Kills every tween whose target is `target` (also those inside sequences, which then skip them),
// without completing them. Returns how many were killed.
int KillTarget(const Object* target);
int KillTarget(const Transform& target);
int KillAll();

}  // namespace eng
