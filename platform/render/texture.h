// Texture2D: an RGBA8 image in memory, shared through std::shared_ptr by the materials that use
// it. Rows run bottom-up (row 0 is the bottom), as GL samples them. The GL backend re-uploads it
// whenever version() changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Texture2D {
 public:
  Texture2D(int width, int height, Color fill = Color(1.f));
  int width() const { return width_; }
  int height() const { return height_; }
  // Out-of-range pixels read as transparent black and ignore writes.
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // RGBA, 4 bytes a pixel
  bool filterLinear = true;
  bool repeat = false;
  uint64_t version() const { return version_; }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace eng
