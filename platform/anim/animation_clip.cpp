/*
 * Turns lists of keys into curve tracks and keeps a clip's events in time order. The vector
 * setters split Vec3 keys into three scalar curves and hand each to SetCurve, so keying the same
 * path and property again replaces the earlier curve. Animator's event search and its walk through
 * a pass both depend on the order that AddEvent keeps.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>

namespace eng {

namespace {
AnimationCurve LinearThrough(std::vector<LinearKey> k) {
  // The slopes below need neighbours in time order; a stable sort keeps keys of equal time in the
  // order given.
  std::stable_sort(k.begin(), k.end(), [](auto& a, auto& b) { return a.time < b.time; });
  auto slope = [&](size_t i) {  // of the segment from key i to key i + 1
    float dt = k[i + 1].time - k[i].time;
    // Two keys at the same time make a step, whose slope would divide by zero.
    return dt > 0.f ? (k[i + 1].value - k[i].value) / dt : 0.f;
  };
  AnimationCurve c;
  for (size_t i = 0; i < k.size(); ++i) {
    // An end key reuses its only segment's slope on the outer side, and a lone key gets 0 on both.
    // Keys (0, 0), (1, 2), (3, 2) have slopes 2 and 0, so the middle key arrives with 2 and leaves
    // with 0.
    float in = i > 0 ? slope(i - 1) : (k.size() > 1 ? slope(0) : 0.f);
    float out = i + 1 < k.size() ? slope(i) : in;
    c.AddKey({k[i].time, k[i].value, in, out});
  }
  return c;
}
}  // namespace

AnimationCurve LinearCurve(std::initializer_list<LinearKey> keys) {
  return LinearThrough(std::vector<LinearKey>(keys));
}

void AnimationClip::SetCurve(std::string path, ClipProperty property, AnimationCurve curve) {
  for (auto& t : tracks_)
    if (t.path == path && t.property == property && property != ClipProperty::BlendShape) {
      t.curve = std::move(curve);
      return;
    }
  tracks_.push_back({std::move(path), property, 0, std::move(curve)});
}

void AnimationClip::SetBlendShapeCurve(std::string path, int blendShape, AnimationCurve curve) {
  for (auto& t : tracks_)
    if (t.path == path && t.property == ClipProperty::BlendShape && t.blendShape == blendShape) {
      t.curve = std::move(curve);
      return;
    }
  tracks_.push_back({std::move(path), ClipProperty::BlendShape, blendShape, std::move(curve)});
}

void AnimationClip::SetVector(const std::string& path, ClipProperty first,
                              std::initializer_list<VecKey> keys) {
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<LinearKey> k;
    k.reserve(keys.size());
    for (auto& key : keys) k.push_back({key.time, key.value[axis]});
    // Needs X, Y and Z of each property to be consecutive in ClipProperty: LocalEulerX + 2 must be
    // LocalEulerZ.
    SetCurve(path, static_cast<ClipProperty>(static_cast<int>(first) + axis), LinearThrough(k));
  }
}

void AnimationClip::SetLocalPosition(const std::string& path, std::initializer_list<VecKey> keys) {
  SetVector(path, ClipProperty::LocalPositionX, keys);
}
void AnimationClip::SetLocalEuler(const std::string& path, std::initializer_list<VecKey> keys) {
  SetVector(path, ClipProperty::LocalEulerX, keys);
}
void AnimationClip::SetLocalScale(const std::string& path, std::initializer_list<VecKey> keys) {
  SetVector(path, ClipProperty::LocalScaleX, keys);
}

void AnimationClip::AddEvent(float time, std::string name) {
  // upper_bound lands after events of equal time, so those fire in the order they were added.
  auto it = std::upper_bound(events_.begin(), events_.end(), time,
                             [](float t, const ClipEvent& e) { return t < e.time; });
  events_.insert(it, ClipEvent{time, std::move(name)});
}

float AnimationClip::length() const {
  // An explicit length wins even if keys or events lie beyond it; a clip with neither has length
  // 0.
  if (length_ > 0.f) return length_;
  float end = 0.f;
  for (auto& t : tracks_)
    if (!t.curve.empty()) end = std::max(end, t.curve.keys().back().time);
  for (auto& e : events_) end = std::max(end, e.time);
  return end;
}

}  // namespace eng
