// Texture2D: an RGBA8 image in memory, shared through std::shared_ptr by the materials that use
// it. Rows run bottom-up (row 0 is the bottom), as GL samples them. The GL backend re-uploads it
// whenever version() changes. A texture may be given a painter instead of its pixels: it runs
// the first time the pixels are read or written, so an image that is never drawn (every image
// of a headless run) is never painted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Texture2D {
 public:
  Texture2D(int width, int height, Color fill = Color(1.f));
  // Filled with `fill`, then painted by `paint` (through SetPixel) on first use of the pixels.
  // The painting does not count as a change of version.
  Texture2D(int width, int height, Color fill, std::function<void(Texture2D&)> paint);
  int width() const { return width_; }
  int height() const { return height_; }
  // Out-of-range pixels read as transparent black and ignore writes.
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  const std::vector<uint8_t>& pixels() const {  // RGBA, 4 bytes a pixel
    if (paint_) Realize();
    return pixels_;
  }
  bool filterLinear = true;
  bool repeat = false;
  uint64_t version() const { return version_; }

 private:
  void Fill(Color c);
  void Realize() const;

  int width_, height_;
  std::vector<uint8_t> pixels_;
  mutable std::function<void(Texture2D&)> paint_;  // still to run
  uint64_t version_ = 1;
};

}  // namespace eng
