// AnimationClip: keyframed local position, rotation (Euler degrees) and scale of the animated
// object or of descendants named by a path ("Child/Grandchild"), blend-shape weights of a
// SkinnedMeshRenderer on such an object, and named events at given times. Plain data, shared
// between Animators through std::shared_ptr<const AnimationClip>. Depends on core's curves.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/curve.h"
#include "platform/core/math.h"

namespace eng {

enum class ClipProperty {
  LocalPositionX,
  LocalPositionY,
  LocalPositionZ,
  LocalEulerX,
  LocalEulerY,
  LocalEulerZ,  // degrees; combined with Euler(x, y, z)
  LocalScaleX,
  LocalScaleY,
  LocalScaleZ,
  BlendShape,  // weight 0..100 of blend shape `blendShape` of the object's SkinnedMeshRenderer
};

struct ClipTrack {
  std::string path;  // "" is the animated object itself
  ClipProperty property;
  int blendShape = 0;
  AnimationCurve curve;
};

struct ClipEvent {
  float time;
  std::string name;
};

// A (time, value) key for the linear-curve helpers.
struct LinearKey {
  float time;
  float value;
};
// A curve through the keys with straight segments between them.
AnimationCurve LinearCurve(std::initializer_list<LinearKey> keys);

class AnimationClip {
 public:
  explicit AnimationClip(std::string name = "Clip") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // Looping clips restart after their length; others hold their last pose.
  bool loop = false;

  // Replaces the track of (path, property) if there is one.
  void SetCurve(std::string path, ClipProperty property, AnimationCurve curve);
  void SetBlendShapeCurve(std::string path, int blendShape, AnimationCurve curve);
  // Linear keys on all three components of a vector property.
  struct VecKey {
    float time;
    Vec3 value;
  };
  void SetLocalPosition(const std::string& path, std::initializer_list<VecKey> keys);
  void SetLocalEuler(const std::string& path, std::initializer_list<VecKey> keys);
  void SetLocalScale(const std::string& path, std::initializer_list<VecKey> keys);
  void AddEvent(float time, std::string name);  // kept sorted by time (stable for equal times)

  // The explicit length if set, else the time of the last key or event.
  float length() const;
  void SetLength(float seconds) { length_ = seconds; }

  const std::vector<ClipTrack>& tracks() const { return tracks_; }
  const std::vector<ClipEvent>& events() const { return events_; }

 private:
  void SetVector(const std::string& path, ClipProperty first, std::initializer_list<VecKey> keys);

  std::string name_;
  float length_ = -1.f;
  std::vector<ClipTrack> tracks_;
  std::vector<ClipEvent> events_;
};

}  // namespace eng
