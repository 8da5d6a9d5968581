/*
 * Keeps one process-wide size; SetSize ignores a zero or negative side but still applies the
 * other.
 */
#include "platform/core/screen.h"

namespace eng {

namespace {
int g_width = 540;
int g_height = 960;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetSize(int width, int height) {
  if (width > 0) g_width = width;
  if (height > 0) g_height = height;
}

}  // namespace eng
