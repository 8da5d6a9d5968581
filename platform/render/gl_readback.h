// Reading the drawn pixels back from the GL: the current framebuffer's back buffer as RGB rows
// from the top down (screenshots, tests). Depends on gl_api only; needs a current context.
#pragma once

#include <cstdint>
#include <vector>

namespace eng::gl {

// The width × height pixels of the current framebuffer into rgbTopDown (resized to fit).
void ReadPixelsTopDown(int width, int height, std::vector<uint8_t>& rgbTopDown);

}  // namespace eng::gl
