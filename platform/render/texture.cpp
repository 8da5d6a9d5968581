/*
 * Stores an RGBA8 image and converts colours to and from bytes. A texture with a painter starts as
 * a plain fill, and the first access to its pixels runs the painter once through Realize. Direct
 * writes raise the version, while painting leaves it unchanged.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Rounds to the nearest byte: 0.5 * 255 = 127.5 becomes 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f)); }
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  Fill(fill);
}

Texture2D::Texture2D(int width, int height, Color fill, std::function<void(Texture2D&)> paint)
    : Texture2D(width, height, fill) {
  paint_ = std::move(paint);
}

void Texture2D::Fill(Color fill) {
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = ToByte(fill.r);
    pixels_[i + 1] = ToByte(fill.g);
    pixels_[i + 2] = ToByte(fill.b);
    pixels_[i + 3] = ToByte(fill.a);
  }
}

void Texture2D::Realize() const {
  // The pixels are this texture's own from the start: painting them is part of making it.
  auto paint = std::move(paint_);
  // Cleared before the painter runs: the painter calls SetPixel, which would otherwise enter
  // Realize again without end.
  paint_ = nullptr;
  auto& self = const_cast<Texture2D&>(*this);
  // Each SetPixel in the painter raises the version, so the value is saved here and put back
  // afterwards.
  const uint64_t version = version_;
  paint(self);
  self.version_ = version;
}

void Texture2D::SetPixel(int x, int y, Color c) {
  // The painter must run before this write, or it would later paint over the pixel set here.
  if (paint_) Realize();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Four bytes a pixel, row by row: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) *
  // 4 = 36.
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  pixels_[i] = ToByte(c.r);
  pixels_[i + 1] = ToByte(c.g);
  pixels_[i + 2] = ToByte(c.b);
  pixels_[i + 3] = ToByte(c.a);
  ++version_;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (paint_) Realize();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0.f);
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return Color(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]) / 255.f;
}

}  // namespace eng
