// Draws the UI overlay over a 3D scene under X (a private Xvfb when there is no display) and
// checks the captured picture.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "tests/render/xvfb.h"

namespace eng {
namespace {

const Color kBackground(0.1f, 0.15f, 0.35f, 1.f);
const Color kImageColor(1.f, 0.8f, 0.f, 1.f);
const Color kButtonColor(0.1f, 0.8f, 0.3f, 1.f);

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;            // top-down, as the PNG stores it
  glm::ivec3 At(int x, int y) const {  // (x, y) from the bottom-left, as screen points are
    const uint8_t* p =
        &rgb[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
             3];
    return {p[0], p[1], p[2]};
  }
};

bool Near(glm::ivec3 c, Color want, int tolerance = 3) {
  glm::ivec3 d = glm::abs(c - glm::ivec3(glm::round(Vec3(want) * 255.f)));
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}
bool IsWhite(glm::ivec3 c) { return c.x > 200 && c.y > 200 && c.z > 200; }

// The pixel rectangle a RectTransform covers (no rotation).
struct PixelRect {
  int x0, y0, x1, y1;
};
PixelRect PixelsOf(const RectTransform& rt) {
  Vec3 c[4];
  rt.GetWorldCorners(c);
  return {static_cast<int>(c[0].x), static_cast<int>(c[0].y), static_cast<int>(c[2].x),
          static_cast<int>(c[2].y)};
}

class OverlayRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = testing::EnsureDisplay();
    if (!why.empty()) GTEST_SKIP() << "no X display could be made: " << why;
    window = Window::Open(WindowOptions{540, 960, "overlay test", true, false, false});
    if (!window) GTEST_SKIP() << "no GL 3.3 window could be opened on DISPLAY";
    engine = std::make_unique<Engine>();
    window->Attach(*engine);
    engine->SetScene(std::make_unique<Scene>("overlay"));
    Build();
  }
  void TearDown() override {
    engine.reset();  // GL objects go while the context exists
    window.reset();
  }

  void Build() {
    Scene& s = *engine->activeScene();
    Scene::BuildScope scope(s);
    GameObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    camera->backgroundColor = kBackground;
    cam->transform().SetPosition(Vec3(0, 0, -5));
    GameObject* box = s.CreateObject("box");
    box->AddComponent<MeshFilter>(Primitives::Box(Vec3(1.5f)));
    box->AddComponent<MeshRenderer>(
        Material::Create(ShaderKind::Lit, "red", Color(0.8f, 0.2f, 0.15f, 1)));
    box->transform().SetRotation(Euler(20, 30, 0));

    Transform* root = &s.CreateObject("Canvas")->AddComponent<Canvas>()->transform();

    level = CreateUiObject(s, "levelText", root, Vec2(800, 200));
    level->SetAnchors(Vec2(0.5f, 1.f), Vec2(0.5f, 1.f));
    level->SetPivot(Vec2(0.5f, 1.f));
    level->SetAnchoredPosition(Vec2(0, -150));
    level->gameObject().AddComponent<Text>("LEVEL 0", 120.f);

    // Over the left half of the box: the overlay covers the 3D scene.
    image = CreateUiObject(s, "image", root, Vec2(300, 200));
    image->SetAnchoredPosition(Vec2(-150, 0));
    image->gameObject().AddComponent<Image>(nullptr, kImageColor);

    button = CreateUiObject(s, "playButton", root, Vec2(500, 160));
    button->SetAnchors(Vec2(0.5f, 0.f), Vec2(0.5f, 0.f));
    button->SetAnchoredPosition(Vec2(0, 300));
    button->gameObject().AddComponent<Image>(Sprites::RoundedRect(250, 80, 30), kButtonColor);
    button->gameObject().AddComponent<Button>();
    RectTransform* label = CreateUiObject(s, "label", &button->transform(), Vec2(500, 160));
    label->gameObject().AddComponent<Text>("PLAY", 80.f);
  }

  Picture Capture(const std::string& name) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("eng_overlay_" + std::to_string(getpid()) + "_" + name + ".png"))
                           .string();
    EXPECT_TRUE(ScreenCapture::CaptureToFile(path));
    engine->Frame(1.f / 60.f);
    Picture p;
    int n = 0;
    uint8_t* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
    EXPECT_NE(data, nullptr) << path;
    if (data) {
      p.rgb.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
      stbi_image_free(data);
    }
    if (!std::getenv("ENG_KEEP_RENDER_PNG")) std::filesystem::remove(path);
    return p;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
  Camera* camera = nullptr;
  RectTransform *level = nullptr, *image = nullptr, *button = nullptr;
};

TEST_F(OverlayRenderTest, TextImageAndButtonDrawOverTheScene) {
  engine->Frame(1.f / 60.f);
  Picture pic = Capture("overlay");
  ASSERT_EQ(pic.w, 540);
  ASSERT_EQ(pic.h, 960);

  // "LEVEL 0": white glyph pixels inside its rect, none in a band around it.
  PixelRect t = PixelsOf(*level);
  int inside = 0, around = 0;
  for (int y = t.y0 - 30; y < t.y1 + 30; ++y)
    for (int x = std::max(0, t.x0 - 30); x < std::min(pic.w, t.x1 + 30); ++x) {
      const bool in = x >= t.x0 && x < t.x1 && y >= t.y0 && y < t.y1;
      if (IsWhite(pic.At(x, y))) ++(in ? inside : around);
    }
  EXPECT_GT(inside, 1500) << "too few text pixels";
  EXPECT_EQ(around, 0);
  // The text is centred: its ink reaches neither side of the wide rect.
  EXPECT_TRUE(Near(pic.At(t.x0 + 5, (t.y0 + t.y1) / 2), kBackground));
  EXPECT_TRUE(Near(pic.At(t.x1 - 5, (t.y0 + t.y1) / 2), kBackground));

  // The image's colour over its whole rect, though the box lies behind part of it.
  PixelRect im = PixelsOf(*image);
  for (int y = im.y0 + 2; y < im.y1 - 2; y += 7)
    for (int x = im.x0 + 2; x < im.x1 - 2; x += 7)
      ASSERT_TRUE(Near(pic.At(x, y), kImageColor)) << x << "," << y;
  // Just right of it the 3D box shows: lit red, not background.
  glm::ivec3 boxPixel = pic.At(im.x1 + 20, (im.y0 + im.y1) / 2);
  EXPECT_GT(boxPixel.x, boxPixel.z + 40);

  // The button: its colour beside the label, white label pixels in its middle, rounded corners.
  PixelRect b = PixelsOf(*button);
  EXPECT_TRUE(Near(pic.At(b.x0 + 25, (b.y0 + b.y1) / 2), kButtonColor, 4));
  int label = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) label += IsWhite(pic.At(x, y));
  EXPECT_GT(label, 300);
  EXPECT_TRUE(Near(pic.At(b.x0 + 1, b.y0 + 1), kBackground));
}

TEST_F(OverlayRenderTest, HiddenAndFadedElementsLeaveTheScene) {
  image->gameObject().GetComponent<Image>()->color.a = 0.f;
  level->transform().SetLocalScale(Vec3(0.f));
  engine->Frame(1.f / 60.f);
  Picture pic = Capture("hidden");
  PixelRect t = PixelsOf(*image);
  EXPECT_FALSE(Near(pic.At((t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2), kImageColor, 40));
  int white = 0;
  for (int y = 700; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) white += IsWhite(pic.At(x, y));
  EXPECT_EQ(white, 0);
}

}  // namespace
}  // namespace eng
