// Window: the game's window on GLFW with a GL 3.3 core context (libepoxy loads the functions).
// Portrait 540 x 960 by default, resizable, high-DPI aware (the drawable size is the framebuffer
// in pixels, handed to eng::Screen on every frame), vsync. It is also the InputBackend: mouse
// button 0 is the primary pointer, the cursor position is reported in framebuffer pixels from the
// bottom-left corner, and the keys the engine knows feed the key state. Closing the window sets
// shouldClose(); the main loop then ends. A window that loses the focus or is minimised reports
// suspended() (the game pauses on it) and releases whatever was held.
//
// Attach(engine) plugs it in: the input backend, a WindowSystem (events first thing in
// BeginFrame, buffer swap last thing in EndFrame) and the RenderSystem. Destroy the engine (or
// call Detach) before the window: GL objects are freed while the context still exists. The
// attached engine must be the current one (Engine::Current()) while both live.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/io/input_backend.h"

struct GLFWwindow;

namespace eng {

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Shave Run";
  bool visible = true;
  bool vsync = true;
  bool resizable = true;
  // A GL ES 3.0 context instead of GL 3.3 core (what a browser or phone build gets); the
  // shaders are the same.
  bool gles = false;
};

// A cursor position in window coordinates (top-left origin, screen units) as framebuffer pixels
// from the bottom-left corner; the two sizes differ on high-DPI screens.
Vec2 WindowToFramebuffer(double x, double y, int windowWidth, int windowHeight, int fbWidth,
                         int fbHeight);

class Window : public InputBackend {
 public:
  // Null (with an error logged) when no window can be opened, e.g. without a display.
  static std::unique_ptr<Window> Open(const WindowOptions& options = {});
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Attach(Engine& engine);
  void Detach();

  bool shouldClose() const;
  void RequestClose();
  // Out of the player's sight or hands: unfocused or minimised since the last such event.
  bool suspended() const { return !focused_ || iconified_; }
  // Asks the window system for the input focus.
  void Focus();
  // Reports the release of every button and key held, as a lost focus does.
  void ReleaseHeld() { ReleaseAll(); }
  int framebufferWidth() const { return fbWidth_; }
  int framebufferHeight() const { return fbHeight_; }

  // Reads the window system's events into the pending queue and hands the framebuffer size to
  // eng::Screen. Sizes come from the window system's resize events, never from a query per frame
  // (each one is a round trip to the X server).
  void PumpEvents();
  void SwapBuffers();
  void Poll(InputEvents& events) override;

 private:
  explicit Window(GLFWwindow* w);
  struct Change {
    int channel;  // pointer button, or -1 - key index
    bool down;
  };
  void Push(Change c);
  void QuerySize();
  Vec2 ToPixels(double x, double y) const;
  static void OnMouseButton(GLFWwindow* w, int button, int action, int mods);
  static void OnCursor(GLFWwindow* w, double x, double y);
  static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void OnFocus(GLFWwindow* w, int focused);
  static void OnIconify(GLFWwindow* w, int iconified);
  void ReleaseAll();
  static void OnFramebufferSize(GLFWwindow* w, int width, int height);
  static void OnWindowSize(GLFWwindow* w, int width, int height);

  GLFWwindow* window_;
  Engine* engine_ = nullptr;
  int fbWidth_ = 0, fbHeight_ = 0;
  int winWidth_ = 1, winHeight_ = 1;  // screen units, for cursor positions
  std::array<Change, 64> pending_{};
  int pendingCount_ = 0;
  Vec2 pointer_{0.f};
  bool pointerMoved_ = false;
  bool focused_ = true;  // until told otherwise: some window systems never say
  bool iconified_ = false;
  std::array<bool, kPointerButtonCount + kKeyCount> down_{};  // as last reported
};

// Reads the attached window's events first thing in the frame (before input latches, -1000).
class WindowSystem : public EngineSystem {
 public:
  Window* window = nullptr;
  void Run(Stage stage, float dt) override;
  int order() const override { return -2000; }
  bool runsWhilePaused() const override { return true; }  // to notice the return
};

// Swaps the attached window's buffers last thing in the frame, after drawing and captures (not in a
// frame the RenderSystem left undrawn).
class WindowSwapSystem : public EngineSystem {
 public:
  Window* window = nullptr;
  void Run(Stage stage, float dt) override;
  int order() const override { return 100000; }
};

}  // namespace eng
