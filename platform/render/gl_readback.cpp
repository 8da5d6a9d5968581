/*
 * Reads the pixels into a temporary RGBA buffer, then copies them out without alpha and with the
 * row order reversed.
 */
#include "platform/render/gl_readback.h"

#include <cstddef>

#include "platform/render/gl_api.h"

namespace eng::gl {

void ReadPixelsTopDown(int width, int height, std::vector<uint8_t>& out) {
  // RGBA is the one read format every GL and GL ES context must offer.
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // RGBA rows are a multiple of 4 bytes at any width, so no padding is added.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    // GL returns the bottom row first: with height 3, output row 0 comes from row 2.
    const uint8_t* src = raw.data() + static_cast<size_t>(height - 1 - y) * width * 4;
    uint8_t* dst = out.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
}

}  // namespace eng::gl
