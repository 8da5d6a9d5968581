// The drawable surface's size in pixels: the window's framebuffer, or a fixed portrait size when
// running headless. UI layout and camera projections read it. Also how many pixels make one
// point (a CSS pixel on a page: the device pixel ratio; 1 on the desktop), which the UI's
// minimum sizes are measured in, and the insets along each edge that the system draws over
// (a phone's notch, rounded corners and home bar), in pixels, which the UI keeps clear of.
#pragma once

namespace eng {

struct ScreenInsets {
  float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
  bool operator==(const ScreenInsets&) const = default;
};

namespace Screen {
int width();
int height();
void SetSize(int width, int height);       // the window backend calls this on every resize
float pointScale();                        // pixels per point
void SetPointScale(float pixelsPerPoint);  // non-positive or non-finite values are ignored
ScreenInsets safeInsets();
void SetSafeInsets(ScreenInsets insets);  // negative or non-finite insets count as 0
}  // namespace Screen

}  // namespace eng
