/*
 * Opens a GLFW window with its GL context and feeds its events to the engine. GLFW's callbacks
 * record sizes, focus, the pointer and a queue of button and key changes in the Window.
 * WindowSystem pumps events at BeginFrame, Poll then drains what was recorded into the input
 * events, and WindowSwapSystem shows the picture at EndFrame. Attach stores pointers to the window
 * in the engine's systems, and Detach must clear them while window and context still exist.
 */
#include "platform/render/window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include "platform/render/gl_api.h"

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/io/input_system.h"
#include "platform/render/render_system.h"

namespace eng {

namespace {
// Windows now sharing GLFW's process-wide state: the first Open initialises it and the last window
// to go terminates it. The count has no lock, in keeping with GLFW's rule that windows are created
// and destroyed on the main thread.
int g_glfwUsers = 0;

void OnGlfwError(int code, const char* text) {
  Log::Error("GLFW error " + std::to_string(code) + ": " + text);
}

// Gives -1 for a key the engine does not know, which OnKey drops.
int KeyIndex(int glfwKey) {
  switch (glfwKey) {
    case GLFW_KEY_R:
      return static_cast<int>(Key::R);
    case GLFW_KEY_S:
      return static_cast<int>(Key::S);
    case GLFW_KEY_LEFT:
      return static_cast<int>(Key::Left);
    case GLFW_KEY_RIGHT:
      return static_cast<int>(Key::Right);
    case GLFW_KEY_UP:
      return static_cast<int>(Key::Up);
    case GLFW_KEY_DOWN:
      return static_cast<int>(Key::Down);
    case GLFW_KEY_SPACE:
      return static_cast<int>(Key::Space);
    case GLFW_KEY_ESCAPE:
      return static_cast<int>(Key::Escape);
    case GLFW_KEY_ENTER:
      return static_cast<int>(Key::Enter);
    case GLFW_KEY_M:
      return static_cast<int>(Key::M);
    case GLFW_KEY_F5:
      return static_cast<int>(Key::F5);
    default:
      return -1;
  }
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o) {
  // GLFW allows this before glfwInit, so a failing init is logged with its cause too.
  glfwSetErrorCallback(OnGlfwError);
  if (g_glfwUsers == 0 && !glfwInit()) {
    Log::Error("cannot open a window: no display (set DISPLAY, or run under xvfb-run)");
    return nullptr;
  }
  ++g_glfwUsers;
  // Hints persist from one window to the next; without the reset, a GL ES window opened earlier
  // would leave its client API set for a desktop one.
  glfwDefaultWindowHints();
  if (o.gles) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  } else {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // macOS gives a core context of this version only when it is forward compatible.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
  glfwWindowHint(GLFW_RESIZABLE, o.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, o.visible ? GLFW_TRUE : GLFW_FALSE);
#ifdef GLFW_SCALE_TO_MONITOR  // GLFW 3.3; the browser's GLFW is 3.2 and sizes the canvas itself
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
#endif
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  GLFWwindow* w = glfwCreateWindow(o.width, o.height, o.title.c_str(), nullptr, nullptr);
  if (!w) {
    Log::Error(o.gles ? "cannot open a window with a GL ES 3.0 context"
                      : "cannot open a window with a GL 3.3 core context");
    // Gives back the use counted above, since no Window exists whose destructor would do it.
    if (--g_glfwUsers == 0) glfwTerminate();
    return nullptr;
  }
  // The swap interval applies to the current context, so this has to come first.
  glfwMakeContextCurrent(w);
  glfwSwapInterval(o.vsync ? 1 : 0);
  std::unique_ptr<Window> win(new Window(w));
  return win;
}

Window::Window(GLFWwindow* w) : window_(w) {
  // The callbacks are static and cast this pointer back without a null check, so it is set before
  // they are registered. Window cannot be copied, so the address holds until the destructor.
  glfwSetWindowUserPointer(window_, this);
  glfwSetMouseButtonCallback(window_, OnMouseButton);
  glfwSetCursorPosCallback(window_, OnCursor);
  glfwSetKeyCallback(window_, OnKey);
  glfwSetWindowFocusCallback(window_, OnFocus);
  glfwSetWindowIconifyCallback(window_, OnIconify);
  glfwSetFramebufferSizeCallback(window_, OnFramebufferSize);
  glfwSetWindowSizeCallback(window_, OnWindowSize);
  // Resize events tell only of changes; the starting sizes have to be asked for.
  QuerySize();
}

Window::~Window() {
  Detach();
  glfwDestroyWindow(window_);
  if (--g_glfwUsers == 0) glfwTerminate();
}

void Window::Attach(Engine& engine) {
  engine_ = &engine;
  engine.System<WindowSystem>().window = this;
  engine.System<WindowSwapSystem>().window = this;
  engine.System<InputSystem>().SetBackend(this);
  engine.System<RenderSystem>().SetContextReady(true);
  QuerySize();
}

void Window::Detach() {
  // An engine that is gone (destroyed first, as it should be) has taken its systems with it.
  if (!engine_ || Engine::Current() != engine_) {
    engine_ = nullptr;
    return;
  }
  // Another window's context may be current, and the renderer must let go of its GL objects in
  // this one.
  glfwMakeContextCurrent(window_);
  if (auto* r = engine_->FindSystem<RenderSystem>()) r->SetContextReady(false);
  // Here and below, a pointer is cleared only if it still names this window, so a window attached
  // later keeps its place.
  if (auto* in = engine_->FindSystem<InputSystem>(); in && in->backend() == this)
    in->SetBackend(nullptr);
  if (auto* ws = engine_->FindSystem<WindowSystem>(); ws && ws->window == this)
    ws->window = nullptr;
  if (auto* ss = engine_->FindSystem<WindowSwapSystem>(); ss && ss->window == this)
    ss->window = nullptr;
  engine_ = nullptr;
}

bool Window::shouldClose() const { return glfwWindowShouldClose(window_); }
void Window::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
void Window::Focus() { glfwFocusWindow(window_); }

void Window::QuerySize() {
  glfwGetFramebufferSize(window_, &fbWidth_, &fbHeight_);
  glfwGetWindowSize(window_, &winWidth_, &winHeight_);
  if (fbWidth_ > 0 && fbHeight_ > 0) Screen::SetSize(fbWidth_, fbHeight_);
}

// Only stores the size: PumpEvents passes the last one on after polling, so a burst of resize
// events reaches Screen as one size.
void Window::OnFramebufferSize(GLFWwindow* w, int width, int height) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
  self->fbWidth_ = width;
  self->fbHeight_ = height;
}

void Window::OnWindowSize(GLFWwindow* w, int width, int height) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
  self->winWidth_ = width;
  self->winHeight_ = height;
}

// Scales each axis by framebuffer over window size, then flips y. With a 540 x 960 window on a
// 1080 x 1920 framebuffer, the cursor at (100, 200) becomes (200, 1920 - 400) = (200, 1520). A
// window side of 0 uses scale 1 and avoids the division.
Vec2 WindowToFramebuffer(double x, double y, int ww, int wh, int fbw, int fbh) {
  double sx = ww > 0 ? static_cast<double>(fbw) / ww : 1.0;
  double sy = wh > 0 ? static_cast<double>(fbh) / wh : 1.0;
  return Vec2(static_cast<float>(x * sx), static_cast<float>(fbh - y * sy));
}

Vec2 Window::ToPixels(double x, double y) const {
  return WindowToFramebuffer(x, y, winWidth_, winHeight_, fbWidth_, fbHeight_);
}

void Window::Push(Change c) {
  // Buttons take the first slots of down_ and keys follow: key index 2 travels as channel -3 and
  // lands in slot kPointerButtonCount + 2.
  size_t slot = c.channel >= 0 ? static_cast<size_t>(c.channel)
                               : static_cast<size_t>(kPointerButtonCount - 1 - c.channel);
  down_[slot] = c.down;
  if (pendingCount_ < static_cast<int>(pending_.size())) pending_[pendingCount_++] = c;
}

// A window that loses the focus never hears of the releases that follow: release now whatever
// is held, so that no button or key stays stuck down.
void Window::OnFocus(GLFWwindow* w, int focused) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
  self->focused_ = focused != 0;
  if (!focused) self->ReleaseAll();
}

void Window::OnIconify(GLFWwindow* w, int iconified) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
  self->iconified_ = iconified != 0;
  if (iconified) self->ReleaseAll();
}

// Goes through Push, so the releases queue behind presses not yet polled and down_ is cleared.
// When focus loss and minimising come together, the second call finds nothing held.
void Window::ReleaseAll() {
  for (int b = 0; b < kPointerButtonCount; ++b)
    if (down_[static_cast<size_t>(b)]) Push({b, false});
  for (int k = 0; k < kKeyCount; ++k)
    if (down_[static_cast<size_t>(kPointerButtonCount + k)]) Push({-1 - k, false});
}

void Window::OnMouseButton(GLFWwindow* w, int button, int action, int) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
  if (button < 0 || button >= kPointerButtonCount || action == GLFW_REPEAT) return;
  double x, y;
  // Asks for the position at the click itself, so the press does not rely on an earlier cursor
  // event.
  glfwGetCursorPos(w, &x, &y);
  self->pointer_ = self->ToPixels(x, y);
  self->pointerMoved_ = true;
  self->Push({button, action == GLFW_PRESS});
}

void Window::OnCursor(GLFWwindow* w, double x, double y) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
  self->pointer_ = self->ToPixels(x, y);
  self->pointerMoved_ = true;
}

void Window::OnKey(GLFWwindow* w, int key, int, int action, int) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
  int k = KeyIndex(key);
  if (k < 0 || action == GLFW_REPEAT) return;
  self->Push({-1 - k, action == GLFW_PRESS});
}

void Window::PumpEvents() {
  glfwPollEvents();
  // A minimised window reports 0 x 0: the last real size stays.
  if (fbWidth_ > 0 && fbHeight_ > 0) Screen::SetSize(fbWidth_, fbHeight_);
}

// Replays changes in order of arrival, so a press and release within one frame both get through.
// Pointer motion is reduced to its latest position, sent after the buttons.
void Window::Poll(InputEvents& events) {
  for (int i = 0; i < pendingCount_; ++i) {
    const Change& c = pending_[static_cast<size_t>(i)];
    if (c.channel >= 0)
      events.PointerButton(c.channel, c.down);
    else
      events.KeyChanged(static_cast<Key>(-1 - c.channel), c.down);
  }
  pendingCount_ = 0;
  if (pointerMoved_) events.PointerMoved(pointer_);
  pointerMoved_ = false;
}

void Window::SwapBuffers() { glfwSwapBuffers(window_); }

void WindowSystem::Run(Stage stage, float) {
  if (!window) return;
  if (stage == Stage::BeginFrame) window->PumpEvents();
}

void WindowSwapSystem::Run(Stage stage, float) {
  if (!window || stage != Stage::EndFrame) return;
  // A frame left undrawn (the GPU still busy with the last one) keeps the last picture up.
  Engine* e = Engine::Current();
  // With no engine or no RenderSystem, nothing can have skipped the frame and the swap goes ahead.
  if (auto* rs = e ? e->FindSystem<RenderSystem>() : nullptr; rs && rs->frameSkipped()) return;
  window->SwapBuffers();
}

}  // namespace eng
