// A fixture for tests that draw real frames: opens a window (a private Xvfb when there is no
// display) with a GL 3.3 core context or a GL ES 3.0 one (the test's parameter), attaches an
// engine with an empty scene, captures frames as pictures, and fails the test on any error logged
// while it ran (a shader that did not compile, for one). Header-only; link eng_stb and glfw.
#pragma once

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "tests/render/xvfb.h"

namespace eng::testing {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // top-down
  // Pixel at (x, y) counted from the bottom-left, as screen points are.
  glm::ivec3 At(int x, int y) const {
    int row = h - 1 - y;
    const uint8_t* p = &rgb[(static_cast<size_t>(row) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
  glm::ivec3 At(Vec3 screen) const {
    return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
};

// Within `tolerance` of `color` in every channel.
inline bool IsNear(glm::ivec3 c, Color color, int tolerance = 3) {
  glm::ivec3 d = glm::abs(c - glm::ivec3(glm::round(Vec3(color) * 255.f)));
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// Parameter: true for GL ES 3.0, false for GL 3.3 core; the shaders must serve both.
class GlFrameTest : public ::testing::TestWithParam<bool> {
 protected:
  // Runs after the engine is attached to the window and before the scene is built: the place to
  // add render passes.
  virtual void Attach() {}
  virtual void BuildScene() = 0;
  // Prefix of the temporary picture files.
  virtual const char* CapturePrefix() const { return "eng_frame"; }

  void SetUp() override {
    std::string why = EnsureDisplay();
    if (!why.empty()) GTEST_SKIP() << "no X display could be made: " << why;
    WindowOptions o{540, 960, "render test", true, false, false};
    o.gles = GetParam();
    std::string reasons;
    {
      LogCapture quiet;
      window = Window::Open(o);
      for (const LogLine& l : quiet.lines()) reasons += l.text + "; ";
    }
    if (!window)
      GTEST_SKIP() << "no " << (o.gles ? "GL ES 3.0" : "GL 3.3")
                   << " window on DISPLAY: " << reasons;
    log = std::make_unique<LogCapture>(false);
    // The context is the kind asked for.
    EXPECT_EQ(GLRenderer::ContextVersion().rfind("OpenGL ES", 0) == 0, o.gles)
        << GLRenderer::ContextVersion();
    engine = std::make_unique<Engine>();
    window->Attach(*engine);
    Attach();
    engine->SetScene(std::make_unique<Scene>("render"));
    BuildScene();
  }
  void TearDown() override {
    engine.reset();  // GL objects go while the context exists
    window.reset();
    // No shader failed to compile or link, and nothing else went wrong.
    if (log) {
      for (const LogLine& l : log->lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    }
    log.reset();
  }

  // Draws the current frame into a picture, then runs one more frame.
  Image Capture(const std::string& name) {
    std::string path = (std::filesystem::temp_directory_path() /
                        (std::string(CapturePrefix()) + "_" + std::to_string(getpid()) + "_" +
                         name + (GetParam() ? "_es" : "") + ".png"))
                           .string();
    EXPECT_TRUE(ScreenCapture::CaptureToFile(path));
    engine->Frame(1.f / 60.f);
    Image img;
    int n = 0;
    uint8_t* data = stbi_load(path.c_str(), &img.w, &img.h, &n, 3);
    EXPECT_NE(data, nullptr) << path;
    if (data) {
      img.rgb.assign(data, data + static_cast<size_t>(img.w) * img.h * 3);
      stbi_image_free(data);
    }
    if (!std::getenv("ENG_KEEP_RENDER_PNG")) std::filesystem::remove(path);
    return img;
  }

  // The usual stage: a camera looking down at the origin from behind, over a lit red slab that
  // lies under and behind what the test puts there.
  void BuildStage(Scene& s, Color background) {
    GameObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    camera->backgroundColor = background;
    camera->fieldOfView = 40.f;
    cam->transform().SetPosition(Vec3(0, 2.5f, -5));
    cam->transform().SetRotation(LookRotation(Vec3(0, 0, 0) - Vec3(0, 2.5f, -5)));
    GameObject* slab = s.CreateObject("slab");
    slab->transform().SetPosition(Vec3(0, -0.8f, 1.5f));
    slab->AddComponent<MeshFilter>(Primitives::Box(Vec3(4, 0.3f, 2)));
    slab->AddComponent<MeshRenderer>(
        Material::Create(ShaderKind::Lit, "red", Color(0.8f, 0.2f, 0.15f, 1)));
  }

  std::unique_ptr<LogCapture> log;
  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
  Camera* camera = nullptr;
};

}  // namespace eng::testing
