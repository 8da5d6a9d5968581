// Debug lines: the queue's bound, and a queued line drawn over a real frame (under X; a private
// Xvfb when there is no display), with the GL 3.3 core and the GL ES 3.0 shaders.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/debug_lines.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "tests/render/xvfb.h"

namespace eng {
namespace {

// The queue is static and outlives a test, so the test empties it both before and after. A full
// queue refuses the new line instead of dropping an old one: the refused line ends at (2,2,2), and
// the last pending line still ends at (1,1,1).
TEST(DebugLines, QueueHoldsAtMostItsCapacityUntilCleared) {
  DebugLines::Clear();
  for (size_t i = 0; i < DebugLines::kCapacity; ++i)
    ASSERT_TRUE(DebugLines::Draw(Vec3(0.f), Vec3(1.f), Color(1, 1, 1, 1)));
  EXPECT_FALSE(DebugLines::Draw(Vec3(0.f), Vec3(2.f), Color(1, 1, 1, 1)));
  EXPECT_EQ(DebugLines::Pending().size(), DebugLines::kCapacity);
  EXPECT_EQ(DebugLines::Pending().back().to, Vec3(1.f));
  DebugLines::Clear();
  EXPECT_TRUE(DebugLines::Pending().empty());
}

// The parameter picks the context: true for GL ES 3.0, false for GL 3.3 core. SetUp can skip half
// way and leave the pointers null, and gtest still runs TearDown then, so TearDown must cope with
// null members.
class DebugLinesGL : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const std::string why = testing::EnsureDisplay();
    if (!why.empty()) GTEST_SKIP() << "no X display could be made: " << why;
    WindowOptions o{320, 240, "debug lines test", true, false, false};
    o.gles = GetParam();
    {
      // Lines logged while the window opens go to this short-lived capture, not to `log`. A
      // machine that cannot make the context therefore skips the test instead of failing the error
      // check in TearDown.
      LogCapture quiet;
      window = Window::Open(o);
    }
    if (!window) GTEST_SKIP() << "no " << (o.gles ? "GL ES 3.0" : "GL 3.3") << " window";
    log = std::make_unique<LogCapture>(false);
    engine = std::make_unique<Engine>();
    window->Attach(*engine);
    Scene& s = engine->SetScene(std::make_unique<Scene>("lines"));
    GameObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color(0, 0, 0, 1);
    cam->transform().SetPosition(Vec3(0, 0, -5));
  }
  void TearDown() override {
    // The engine goes before the window so that its GL objects are released while their context
    // still exists. The log is read after both, so an error logged during shutdown fails the test
    // too.
    engine.reset();
    window.reset();
    if (log) {
      for (const LogLine& l : log->lines()) {
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
      }
    }
    DebugLines::Clear();
  }
  // The next frame as RGB rows from the top down.
  std::vector<uint8_t> Frame(int& w, int& h) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's picture.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("eng_lines_" + std::to_string(getpid()) + ".png"))
                                 .string();
    // The capture is only asked for here; the picture is written while the next line runs the
    // frame, so the two calls must stay in this order.
    EXPECT_TRUE(ScreenCapture::CaptureToFile(path));
    engine->Frame(1.f / 60.f);
    int n = 0;
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    std::vector<uint8_t> rgb;
    // A picture that cannot be loaded leaves `rgb` empty, which the caller has to check before
    // indexing into it.
    if (data) rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    std::filesystem::remove(path);
    return rgb;
  }
  std::unique_ptr<LogCapture> log;
  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
  Camera* camera = nullptr;
};

// A red line across the middle of the view shows in the frame it was queued for, and only then.
TEST_P(DebugLinesGL, AQueuedLineIsDrawnOnceOverTheScene) {
  DebugLines::Clear();
  DebugLines::Draw(Vec3(-3, 0, 0), Vec3(3, 0, 0), Color(1, 0, 0, 1));
  int w = 0, h = 0;
  const std::vector<uint8_t> first = Frame(w, h);
  ASSERT_EQ(first.size(), static_cast<size_t>(w) * h * 3);
  auto redInColumn = [&](const std::vector<uint8_t>& img, int x) {
    int red = 0;
    for (int y = 0; y < h; ++y) {
      // Three bytes a pixel, row after row: in a 320 wide picture, pixel (80, 120) starts at byte
      // (120 * 320 + 80) * 3 = 115440.
      const uint8_t* p = &img[(static_cast<size_t>(y) * w + x) * 3];
      red += p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
    return red;
  };
  // Sampling at a quarter, half and three quarters of the width shows that the line spans the view
  // and is not just a dot in the middle.
  for (int x : {w / 4, w / 2, 3 * w / 4}) EXPECT_GE(redInColumn(first, x), 1) << x;
  EXPECT_TRUE(DebugLines::Pending().empty());
  // Nothing is queued for this frame, so any red left in it would mean that the first frame did
  // not consume the line.
  const std::vector<uint8_t> second = Frame(w, h);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(redInColumn(second, w / 2), 0);
}

INSTANTIATE_TEST_SUITE_P(GLAndGLES, DebugLinesGL, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "GLES" : "GL");
                         });

}  // namespace
}  // namespace eng
