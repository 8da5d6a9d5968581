/*
 * Builds and maintains the flat lists of renderers and cameras for one scene. The constructor
 * fills them from the components already enabled on active objects, and later Add and Remove calls
 * keep them current. Membership is stored on the component itself as the id of the listing world,
 * so a repeated Add or a stray Remove returns before it touches a vector.
 */
#include "platform/render/render_world.h"

#include <algorithm>
#include <atomic>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace eng {

namespace {
// The first id is 1, since the increment comes before the return; 0 stays free to mean "in no
// world".
uint64_t NextWorldId() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}
}  // namespace

RenderWorld::RenderWorld(Scene& scene) : id_(NextWorldId()) {
  renderers_.reserve(256);
  for (const auto& o : scene.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* r = dynamic_cast<Renderer*>(c.get())) Add(r);
      if (auto* cam = dynamic_cast<Camera*>(c.get())) Add(cam);
    }
  }
}

void RenderWorld::Add(Renderer* r) {
  if (r->worldId_ == id_) return;
  r->worldId_ = id_;
  renderers_.push_back(r);
}

void RenderWorld::Remove(Renderer* r) {
  if (r->worldId_ != id_) return;
  r->worldId_ = 0;
  auto it = std::find(renderers_.begin(), renderers_.end(), r);
  if (it != renderers_.end()) renderers_.erase(it);  // keeps the drawing order stable
}

void RenderWorld::Add(Camera* c) {
  if (c->worldId_ == id_) return;
  c->worldId_ = id_;
  cameras_.push_back(c);
}

void RenderWorld::Remove(Camera* c) {
  if (c->worldId_ != id_) return;
  c->worldId_ = 0;
  auto it = std::find(cameras_.begin(), cameras_.end(), c);
  if (it != cameras_.end()) cameras_.erase(it);
}

}  // namespace eng
