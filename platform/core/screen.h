// The drawable surface's size in pixels: the window's framebuffer, or a fixed portrait size when
// running headless. UI layout and camera projections read it.
#pragma once

namespace eng {

namespace Screen {
int width();
int height();
void SetSize(int width, int height);  // the window backend calls this on every resize
}  // namespace Screen

}  // namespace eng
