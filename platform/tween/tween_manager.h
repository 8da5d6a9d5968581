// TweenManager: the engine system (Stage::Tweens) that owns every tween and sequence in a pool of
// stable slots and advances them once per frame. Game code uses the API of tween.h; this header
// is for the library itself, tests and benchmarks. Depends on core (engine, object, curve).
//
// Nothing is allocated per frame: slots live in fixed-size chunks (addresses never move, so a
// callback may create tweens mid-update), the active list is reserved, sequences take their child
// lists from a bounded spare pool, and a killed slot keeps its functions until the end of the
// update so a callback may kill its own tween safely.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace eng {

class TweenManager : public EngineSystem {
 public:
  TweenManager();
  ~TweenManager() override;

  // The current engine's manager (created on first use); null without an engine.
  static TweenManager* Get();

  void Run(Stage stage, float dt) override;
  void Update(float dt);  // advances every playing tween by dt game seconds

  size_t activeCount() const;  // top-level tweens and sequences playing or waiting
  size_t capacity() const { return chunks_.size() * kChunk; }
  // Child entries' room held for reuse, in use or spare (a bounded amount, see kSpareLists).
  size_t childCapacity() const;

  // Up to kSpareLists child lists of at most kSpareListLength entries are kept for new sequences;
  // longer ones and any beyond that are freed, so what the pool keeps reaches a plateau however
  // many slots have held a sequence.
  static constexpr size_t kSpareLists = 64;
  static constexpr size_t kSpareListLength = 16;

  enum class Kind : uint8_t { Float, Vec2, Vec3, Vec4, Rotation, Delay, Sequence };
  enum class Prop : uint8_t {
    Custom,
    Position,
    LocalPosition,
    Rotation,
    LocalRotation,
    LocalScale
  };

  // Creation (tween.h's functions call these).
  Tween Create(Kind kind, Prop prop, float duration);
  void SetGetterSetter(Tween t, std::function<Vec4()> get, std::function<void(Vec4)> set);
  void SetFloatAccess(Tween t, std::function<float()> get, std::function<void(float)> set);
  void SetVec2Access(Tween t, std::function<Vec2()> get, std::function<void(Vec2)> set);
  void SetVec3Access(Tween t, std::function<Vec3()> get, std::function<void(Vec3)> set);
  void SetRotationAccess(Tween t, std::function<Quat()> get, std::function<void(Quat)> set);
  void SetEndValue(Tween t, Vec4 end);
  void SetEndRotation(Tween t, Quat end);
  void SetTransform(Tween t, Transform& tr);
  Sequence CreateSequence();

  // Kills, without completing, every tween whose target key is `key`, nested ones included.
  int KillTargetKey(const void* key);
  int KillAllTweens();

 private:
  template <class>
  friend class TweenHandle;
  friend class Sequence;

  enum class State : uint8_t { Free, Playing, Done };

  struct Child {
    uint32_t slot = 0;  // a tween, or kNoSlot for a callback
    double at = 0.0;
    std::function<void()> callback;
    bool fired = false;  // callback: ran in the sequence's current loop
  };

  // Hot fields first: one update of a transform tween reads the first two cache lines only.
  struct Entry {
    uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Float;
    Prop prop = Prop::Custom;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool useCurve = false;
    bool relative = false;
    bool started = false;  // start value read
    bool killed = false;   // a sequenced tween killed on its own: its sequence skips it
    bool inSequence = false;
    bool locked = false;    // a sequence that has begun: no more additions
    bool loopDone = false;  // sequenced: completed in the sequence's current loop
    bool targetSet = false;
    bool hasOnUpdate = false;
    int loops = 1;  // -1: forever
    int bornFrame = 0;
    float duration = 0.f;  // one loop
    float delay = 0.f;
    float overshoot = kDefaultOvershoot;
    double elapsed = 0.0;  // top level: time since creation's first update, delay included
    detail::TweenTarget target;
    Transform* transform = nullptr;  // valid while target.alive resolves
    Vec4 start{0.f}, end{0.f};
    Quat qStart{1, 0, 0, 0}, qEnd{1, 0, 0, 0};
    double seqPos = 0.0;  // sequence: position reached within its current loop
    int64_t seqLoop = 0;  // sequence: index of its current loop
    uint32_t parent = 0;  // the sequence holding it (when inSequence)
    AnimationCurve curve;
    // The caller's own getter and setter, of the tween's value kind: wrapping them into 4D
    // ones would allocate. Empty (the monostate) for tweens of transforms and delays.
    std::variant<std::monostate, std::function<Vec4()>, std::function<float()>,
                 std::function<Vec2()>, std::function<Vec3()>>
        get;
    std::variant<std::monostate, std::function<void(Vec4)>, std::function<void(float)>,
                 std::function<void(Vec2)>, std::function<void(Vec3)>>
        set;
    std::function<Quat()> getQ;
    std::function<void(Quat)> setQ;
    std::function<void()> onComplete, onUpdate;
    std::vector<Child> children;  // sequence: in timeline order of addition
    double lastStart = 0.0;       // sequence: start of the last added item (for Join)
  };

  static constexpr uint32_t kChunk = 1024;
  static constexpr uint32_t kNoSlot = 0xffffffffu;

  Entry& At(uint32_t slot) { return (*chunks_[slot / kChunk])[slot % kChunk]; }
  const Entry& At(uint32_t slot) const { return (*chunks_[slot / kChunk])[slot % kChunk]; }
  Entry* Resolve(uint32_t slot, uint32_t generation);
  const Entry* Resolve(uint32_t slot, uint32_t generation) const;
  uint32_t Allocate();
  void Grow();

  bool TargetGone(const Entry& e) const;
  // An endless sequence whose every tween has stopped (its target gone, or killed) would loop for
  // ever doing nothing, holding its slot: it stops quietly too.
  bool LoopsForNothing(const Entry& e) const;
  void Startup(uint32_t slot);
  void ApplyAt(uint32_t slot, float loopTime, int64_t loopIndex);
  // Places a tween or sequence at `pos` seconds since its own start (delay included). Returns
  // true once it has reached its end. Fires sequenced callbacks and nested completions.
  bool Goto(uint32_t slot, double pos);
  void GotoSequenceLoop(uint32_t slot, int64_t loop, double local);
  void AdvanceSequenceTo(uint32_t slot, double local);
  void RewindSequence(uint32_t slot);
  double TotalDuration(const Entry& e) const;  // delay + all loops; infinity when endless
  void Finish(uint32_t slot);                  // done: handles go stale, slot reaped later
  void KillSlot(uint32_t slot);
  int KillKeyIn(uint32_t slot, const void* key);
  void Reap();
  bool AddToSequence(uint32_t seq, Tween t, double at, const char* what);

  std::vector<std::unique_ptr<std::array<Entry, kChunk>>> chunks_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> active_;  // top-level slots, in creation order
  std::vector<uint32_t> reap_;    // finished or killed, to be cleared after the update
  // Child lists of finished sequences, handed to new ones: a sequence made in a steady frame
  // lands in whatever slot is free and should not have to allocate its list.
  std::vector<std::vector<Child>> spareChildren_;
  bool updating_ = false;
};

}  // namespace eng
