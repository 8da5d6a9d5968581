// RenderWorld: the per-scene list of enabled renderers and cameras, kept up to date by their
// OnEnable / OnDisable, so that drawing and Camera::main() never search the scene.
#pragma once

#include <vector>

#include "platform/core/scene.h"

namespace eng {

class Renderer;
class Camera;

class RenderWorld : public SceneSystem {
 public:
  explicit RenderWorld(Scene&) { renderers_.reserve(256); }
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }

  void Add(Renderer* r) { renderers_.push_back(r); }
  void Remove(Renderer* r);
  void Add(Camera* c) { cameras_.push_back(c); }
  void Remove(Camera* c);

 private:
  std::vector<Renderer*> renderers_;  // in enabling order
  std::vector<Camera*> cameras_;
};

}  // namespace eng
