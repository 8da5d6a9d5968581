// A window that loses the input focus reports itself suspended (the game pauses on it) until it
// has the focus back; a real X server (a private Xvfb) moves the focus between two windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/render/window.h"
#include "tests/render/xvfb.h"

namespace eng {
namespace {

// The X server delivers focus changes in its own time, and pumping the windows makes no round
// trip to it: give it a moment between pumps.
void Pump(Window& a, Window& b) {
  for (int i = 0; i < 20; ++i) {
    usleep(5000);
    a.PumpEvents();
    b.PumpEvents();
  }
}

TEST(WindowFocus, LosingTheFocusSuspendsAndGettingItBackResumes) {
  const std::string why = testing::EnsureDisplay();
  if (!why.empty()) GTEST_SKIP() << "no X display could be made: " << why;
  LogCapture quiet;
  WindowOptions o;
  o.width = 64;
  o.height = 64;
  std::unique_ptr<Window> a = Window::Open(o);
  std::unique_ptr<Window> b = Window::Open(o);
  if (!a || !b) GTEST_SKIP() << "no GL window could be opened";
  a->Focus();
  Pump(*a, *b);
  b->Focus();
  Pump(*a, *b);
  EXPECT_TRUE(a->suspended()) << "the focus went to the other window";
  EXPECT_FALSE(b->suspended());
  a->Focus();
  Pump(*a, *b);
  EXPECT_FALSE(a->suspended()) << "back in focus, play goes on";
  EXPECT_TRUE(b->suspended());
}

}  // namespace
}  // namespace eng
