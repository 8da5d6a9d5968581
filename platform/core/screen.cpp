/*
 * Keeps the surface size, point scale and insets in process-wide globals without locking; each
 * setter checks its input, so readers get positive sizes and finite, non-negative insets.
 */
#include "platform/core/screen.h"

#include <cmath>

namespace eng {

namespace {
int g_width = 540;
int g_height = 960;
float g_pointScale = 1.f;
ScreenInsets g_insets;

float Inset(float v) { return std::isfinite(v) && v > 0.f ? v : 0.f; }
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
// Each side is checked alone: SetSize(0, 800) keeps the old width and takes 800.
void Screen::SetSize(int width, int height) {
  if (width > 0) g_width = width;
  if (height > 0) g_height = height;
}

float Screen::pointScale() { return g_pointScale; }
void Screen::SetPointScale(float pixelsPerPoint) {
  if (std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0.f) g_pointScale = pixelsPerPoint;
}

ScreenInsets Screen::safeInsets() { return g_insets; }
void Screen::SetSafeInsets(ScreenInsets insets) {
  g_insets = {Inset(insets.left), Inset(insets.top), Inset(insets.right), Inset(insets.bottom)};
}

}  // namespace eng
