// RenderWorld: the per-scene list of enabled renderers and cameras, kept up to date by their
// OnEnable / OnDisable, so that drawing and Camera::main() never search the scene. Created on
// first use; at creation it adopts the enabled renderers and cameras already in the scene, which
// are the objects that survived the load of this scene (they do not enable again).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/scene.h"

namespace eng {

class Renderer;
class Camera;

class RenderWorld : public SceneSystem {
 public:
  explicit RenderWorld(Scene& scene);
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }

  // Adding what is already listed, or removing what is not, does nothing.
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);

 private:
  uint64_t id_;                       // never reused, unlike an address
  std::vector<Renderer*> renderers_;  // in enabling order
  std::vector<Camera*> cameras_;
};

}  // namespace eng
