/*
 * Runs a controller's state machine and writes the current clip's pose to the objects it names.
 * EnterState changes the state and marks the binding stale when the clip differs; Bind then
 * resolves the clip's paths to objects once, and ApplyPose evaluates curves through those cached
 * links. Advance ties this together each frame: transitions, time and events, transitions again,
 * then the pose. Event handlers run in the middle of Advance and may change the state or disable
 * the animator, so playback checks for that after each event and gives up the rest of the frame.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animation_event_receiver.h"
#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace eng {

namespace {
// currentStateName returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoState;

// A descendant of `root` by a "Child/Grandchild" path of direct-child names; "" is root itself.
GameObject* FindPath(Transform& root, std::string_view path) {
  Transform* t = &root;
  while (t && !path.empty()) {
    // Without a slash, substr(0, npos) takes the whole rest. "A/B" finds A under root, then B
    // under A; a missing step leaves t null and ends the loop.
    size_t slash = path.find('/');
    t = t->Find(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  SetController(std::move(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // One flag per trigger, at the controller's index. The size is set only here, so the
  // controller's triggers must all be declared before it is assigned.
  triggers_.assign(controller_ ? controller_->triggers().size() : 0, 0);
  // Must come before EnterState, which first calls clip() and would otherwise use the old state's
  // index on the new controller.
  state_ = -1;
  bound_.clear();
  shapes_.clear();
  receivers_.reserve(8);
  if (controller_ && controller_->defaultState() >= 0) EnterState(controller_->defaultState(), 0.f);
}

void Animator::OnEnable() {
  if (Engine* e = Engine::Current()) e->System<AnimationSystem>().Add(this);
}

void Animator::OnDisable() {
  if (Engine* e = Engine::Current())
    if (AnimationSystem* s = e->FindSystem<AnimationSystem>()) s->Remove(this);
}

void Animator::SetTrigger(std::string_view name) {
  int i = controller_ ? controller_->FindTrigger(name) : -1;
  if (i < 0) {
    Log::Warning("animator on '" + gameObject().name() + "' has no trigger '" + std::string(name) +
                 "'");
    return;
  }
  triggers_[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  int i = controller_ ? controller_->FindTrigger(name) : -1;
  if (i >= 0) triggers_[static_cast<size_t>(i)] = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  int i = controller_ ? controller_->FindTrigger(name) : -1;
  return i >= 0 && triggers_[static_cast<size_t>(i)];
}

void Animator::Play(std::string_view state, float normalizedTime) {
  int s = controller_ ? controller_->FindState(state) : -1;
  if (s < 0) {
    Log::Warning("animator on '" + gameObject().name() + "' has no state '" + std::string(state) +
                 "'");
    return;
  }
  const AnimationClip* c = controller_->states()[static_cast<size_t>(s)].clip.get();
  float len = c ? c->length() : 0.f;
  // A 2 s clip played at 0.25 starts at 0.5 s; without a clip the time is 0. Triggers already set
  // stay set.
  EnterState(s, std::clamp(normalizedTime, 0.f, 1.f) * len);
}

const std::string& Animator::currentStateName() const {
  if (!controller_ || state_ < 0) return kNoState;
  return controller_->states()[static_cast<size_t>(state_)].name;
}

const AnimationClip* Animator::clip() const {
  if (!controller_ || state_ < 0) return nullptr;
  return controller_->states()[static_cast<size_t>(state_)].clip.get();
}

float Animator::normalizedTime() const {
  const AnimationClip* c = clip();
  float len = c ? c->length() : 0.f;
  // Time can't measure progress through a clip of no length, so the pass count stands in: Advance
  // raises it to 1 once the events have fired, which lets an exit time of 1 be met.
  if (len <= 0.f) return static_cast<float>(passes_);
  if (!c->loop) return time_ / len;
  // Three passes of a 2 s clip plus 0.5 s give 3.25, so an exit time above 1 counts whole loops.
  return static_cast<float>(passes_) + time_ / len;
}

void Animator::EnterState(int state, float time) {
  const AnimationClip* before = clip();
  state_ = state;
  time_ = time;
  passes_ = 0;
  const AnimationClip* c = clip();
  nextEvent_ = 0;
  if (c) {
    auto& ev = c->events();
    // An event exactly at the start time is still to fire: starting at 0.5 skips one at 0.2 but
    // keeps one at 0.5.
    nextEvent_ = static_cast<size_t>(
        std::lower_bound(ev.begin(), ev.end(), time,
                         [](const ClipEvent& e, float t) { return e.time < t; }) -
        ev.begin());
  }
  // Re-entering the same clip keeps its links. An empty bound_ also asks for a new binding, so a
  // clip whose objects were all missing is looked up again on the next entry.
  if (c != before || bound_.empty()) bindingDirty_ = true;
}

void Animator::Bind() {
  bindingDirty_ = false;
  bound_.clear();
  shapes_.clear();
  const AnimationClip* c = clip();
  if (!c) return;
  auto& tracks = c->tracks();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const ClipTrack& tr = tracks[i];
    GameObject* go = FindPath(transform(), tr.path);
    if (!go) {
      bool reported = false;  // one line per missing path, not per animated axis
      for (size_t j = 0; j < i && !reported; ++j) reported = tracks[j].path == tr.path;
      if (!reported)
        Log::Warning("animator on '" + gameObject().name() + "': clip '" + c->name() +
                     "' animates missing object '" + tr.path + "'");
      continue;
    }
    int track = static_cast<int>(i);
    if (tr.property == ClipProperty::BlendShape) {
      auto* r = go->GetComponent<SkinnedMeshRenderer>();
      if (!r) {
        Log::Warning("animator on '" + gameObject().name() + "': clip '" + c->name() +
                     "' animates blend shapes of '" + go->name() +
                     "', which has no SkinnedMeshRenderer");
        continue;
      }
      shapes_.push_back({r, tr.blendShape, track});
      continue;
    }
    // Tracks of the same object share one Bound, so its axes are gathered and written together.
    auto it = std::find_if(bound_.begin(), bound_.end(),
                           [go](const Bound& b) { return b.target.get() == go; });
    if (it == bound_.end()) {
      bound_.push_back({});
      it = bound_.end() - 1;
      it->target = go;
      // Read when binding, so this is whatever rotation the object has at that moment, including
      // one left by the previous clip.
      it->restEuler = go->transform().localEulerAngles();
    }
    // Relies on the order of ClipProperty: LocalEulerY is 4 and LocalEulerX is 3, so the track
    // goes to euler[1].
    int p = static_cast<int>(tr.property);
    if (p <= static_cast<int>(ClipProperty::LocalPositionZ))
      it->position[p] = track;
    else if (p <= static_cast<int>(ClipProperty::LocalEulerZ))
      it->euler[p - static_cast<int>(ClipProperty::LocalEulerX)] = track;
    else
      it->scale[p - static_cast<int>(ClipProperty::LocalScaleX)] = track;
  }
}

void Animator::ApplyPose() {
  const AnimationClip* c = clip();
  if (!c) return;
  auto& tracks = c->tracks();
  auto value = [&](int track) { return tracks[static_cast<size_t>(track)].curve.Evaluate(time_); };
  for (Bound& b : bound_) {
    GameObject* go = b.target.get();
    // The object may have gone since Bind; the others are still posed.
    if (!go) continue;
    Transform& t = go->transform();
    if (b.position[0] >= 0 || b.position[1] >= 0 || b.position[2] >= 0) {
      Vec3 p = t.localPosition();
      for (int a = 0; a < 3; ++a)
        if (b.position[a] >= 0) p[a] = value(b.position[a]);
      t.SetLocalPosition(p);
    }
    if (b.euler[0] >= 0 || b.euler[1] >= 0 || b.euler[2] >= 0) {
      // Position and scale take their untracked axes from the transform as it is now; rotation
      // takes them from bind time, so changes made to those axes by other code are overwritten.
      Vec3 e = b.restEuler;
      for (int a = 0; a < 3; ++a)
        if (b.euler[a] >= 0) e[a] = value(b.euler[a]);
      t.SetLocalRotation(Euler(e));
    }
    if (b.scale[0] >= 0 || b.scale[1] >= 0 || b.scale[2] >= 0) {
      Vec3 s = t.localScale();
      for (int a = 0; a < 3; ++a)
        if (b.scale[a] >= 0) s[a] = value(b.scale[a]);
      t.SetLocalScale(s);
    }
  }
  for (BoundShape& s : shapes_)
    if (SkinnedMeshRenderer* r = s.renderer.get()) r->SetBlendShapeWeight(s.shape, value(s.track));
}

bool Animator::TakeTransition() {
  auto& list = controller_->transitions();
  float nt = normalizedTime();
  // Transitions from any state come first, then those of the current state, each in the order
  // they were added.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& tr : list) {
      // Pass 0 looks only at transitions from any state, pass 1 only at those of the current
      // state. One transition at most is taken per call.
      if (pass == 0 ? tr.from != -1 : tr.from != state_) continue;
      if (tr.trigger >= 0 && !triggers_[static_cast<size_t>(tr.trigger)]) continue;
      if (tr.exitTime >= 0.f && nt < tr.exitTime) continue;
      // Cleared only once every condition holds, so a trigger set early waits for the exit time.
      if (tr.trigger >= 0) triggers_[static_cast<size_t>(tr.trigger)] = 0;
      EnterState(tr.to, 0.f);
      return true;
    }
  return false;
}

bool Animator::StillPlaying(int state, uint32_t disables) const {
  // The disable count catches a handler that switched the animator off and on again, which the
  // enabled check alone would miss.
  return state_ == state && disableCount() == disables && isActiveAndEnabled();
}

bool Animator::FireEventsUpTo(float upTo) {
  const AnimationClip* c = clip();
  if (!c) return true;
  auto& ev = c->events();
  const int state = state_;
  const uint32_t disables = disableCount();
  while (nextEvent_ < ev.size() && ev[nextEvent_].time <= upTo) {
    // The index moves on before the handlers run: a handler that calls Play sets nextEvent_ for
    // the new state, and that must not be changed afterwards.
    const ClipEvent& e = ev[nextEvent_++];
    // Gathered anew for each event, since an earlier handler may have added or removed components.
    receivers_.clear();
    gameObject().GetComponents<AnimationEventReceiver>(receivers_);
    // Handlers may deactivate, destroy or re-enable things; components are only freed at the end
    // of the frame, so the gathered pointers stay valid for this loop.
    for (AnimationEventReceiver* r : receivers_) r->OnAnimationEvent(e.name);
    if (!StillPlaying(state, disables)) return false;
  }
  return true;
}

void Animator::Advance(float dt) {
  if (!controller_ || state_ < 0) return;
  if (bindingDirty_) Bind();
  // Taken before time moves, so a trigger set this frame works even at speed 0, and the step below
  // uses the new state's speed and clip.
  if (TakeTransition() && bindingDirty_) Bind();

  const auto& st = controller_->states()[static_cast<size_t>(state_)];
  // Each factor is clamped by itself; two negative speeds would otherwise multiply into forward
  // playback.
  const float step = dt * std::max(speed, 0.f) * std::max(st.speed, 0.f);
  const AnimationClip* c = st.clip.get();
  if (step > 0.f && c) {
    const int state = state_;
    const uint32_t disables = disableCount();
    const float len = c->length();
    if (len <= 0.f) {
      if (!FireEventsUpTo(0.f)) return;
      passes_ = std::max(passes_, 1);
    } else {
      float t = time_ + step;
      if (c->loop) {
        // Whole passes beyond a few are skipped rather than replayed event by event.
        if (t >= 4.f * len) {
          // With a length of 1 and t = 10.5, 8 passes are skipped and counted, t becomes 2.5, and
          // the loop below plays two passes and ends at 0.5.
          float skipped = std::floor(t / len) - 2.f;
          passes_ += static_cast<int>(skipped);
          t -= skipped * len;
        }
        while (t >= len) {
          // Finishes the pass, including an event exactly at its end, before nextEvent_ restarts
          // at 0. If a handler stopped playback, this frame sets no pose; the next Advance does.
          if (!FireEventsUpTo(len)) return;
          t -= len;
          ++passes_;
          nextEvent_ = 0;
        }
      } else if (t >= len) {
        t = len;
      }
      // Stored before the events fire, so a handler reads the new time and a time set by Play in a
      // handler is not overwritten.
      time_ = t;
      if (!FireEventsUpTo(time_)) return;
      if (!StillPlaying(state, disables)) return;
    }
  }
  // Catches exit times reached by this step and triggers set by handlers, so the new state's first
  // pose shows in this same frame.
  if (TakeTransition() && bindingDirty_) Bind();
  ApplyPose();
}

}  // namespace eng
