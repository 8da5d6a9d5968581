#include "platform/render/render_world.h"

#include <algorithm>

namespace eng {

void RenderWorld::Remove(Renderer* r) {
  auto it = std::find(renderers_.begin(), renderers_.end(), r);
  if (it != renderers_.end()) renderers_.erase(it);  // keeps the drawing order stable
}

void RenderWorld::Remove(Camera* c) {
  auto it = std::find(cameras_.begin(), cameras_.end(), c);
  if (it != cameras_.end()) cameras_.erase(it);
}

}  // namespace eng
