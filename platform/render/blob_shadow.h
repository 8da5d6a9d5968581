// BlobShadow: a soft round shadow that an object lays on the lit surfaces around it, drawn as the
// occlusion of a sphere (no shadow map): surfaces that face the sphere and lie within a few of its
// radii darken smoothly. BlobShadows is the scene's list of the enabled ones, kept by their
// OnEnable / OnDisable; the GL backend draws the first kMaxDrawn of them.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace eng {

class BlobShadow : public Component {
 public:
  float radius = 0.5f;    // the occluding sphere's radius, world units; 0 casts nothing
  Vec3 offset{0.f};       // the sphere's centre from the object's position, world axes
  float strength = 0.8f;  // 0 none, 1 full darkness where the sphere touches a surface

  Vec3 centre() const;
  void OnEnable() override;
  void OnDisable() override;
};

class BlobShadows : public SceneSystem {
 public:
  static constexpr int kMaxDrawn = 16;
  explicit BlobShadows(Scene&) { list_.reserve(64); }
  const std::vector<BlobShadow*>& list() const { return list_; }
  void Add(BlobShadow* s);  // adding one already listed, or removing one absent, does nothing
  void Remove(BlobShadow* s);

 private:
  std::vector<BlobShadow*> list_;
};

}  // namespace eng
