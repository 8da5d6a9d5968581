// UiGeometry: the overlay's triangles for one frame, in screen pixels, grouped into batches that
// share a texture. Graphics fill it in drawing order; the GL overlay pass
// draws it. It keeps its storage from frame to frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Texture2D;

struct UiVertex {
  Vec2 position;  // pixels, origin bottom-left
  Vec2 uv;
  Color color;
};

struct UiBatch {
  std::shared_ptr<Texture2D> texture;  // held so the GL side can cache by identity
  uint32_t first;                      // first vertex
  uint32_t count;                      // vertices, six per quad
};

class UiGeometry {
 public:
  void Clear() {
    vertices_.clear();
    batches_.clear();
  }
  // A rectangle from `min` to `max` in an element's local frame, mapped to pixels by `toScreen`.
  // Left out when it is fully transparent or has no area on screen.
  void AddQuad(const Mat4& toScreen, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color color,
               const std::shared_ptr<Texture2D>& texture);
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
};

}  // namespace eng
