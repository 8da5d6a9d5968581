#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/render_world.h"

namespace eng {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);
    engine.SetScene(std::make_unique<Scene>("t"));
    go = engine.activeScene()->CreateObject("cam");
    go->SetTag("MainCamera");
    cam = go->AddComponent<Camera>();
    cam->fieldOfView = 90.f;  // tan(45°) = 1 keeps the hand computations short
  }
  void TearDown() override { Screen::SetSize(540, 960); }
  Engine engine;
  GameObject* go = nullptr;
  Camera* cam = nullptr;
};

// Screen 540 x 960, aspect 0.5625, vertical half-angle 45°: a point (x, y, z) in front of the
// camera lands at pixel (270 + 270 · x / (z · 0.5625), 480 + 480 · y / z).
TEST_F(CameraTest, WorldToScreenAgainstHandComputedValues) {
  struct Case {
    Vec3 camPos;
    Vec3 camEuler;
    Vec3 world;
    Vec3 screen;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {270, 480, 10}},
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 2}, {270 + 270 / 1.125f, 720, 2}},  // +X is to the right
      {{0, 0, 0}, {0, 0, 0}, {-0.5625f, -1, 1}, {0, 0, 1}},             // bottom-left corner
      {{1, 2, 3}, {0, 0, 0}, {1, 2, 7}, {270, 480, 4}},
      // Turned 90° about Y the camera looks along +X; world +Z is then to its left.
      {{0, 0, 0}, {0, 90, 0}, {5, 0, 0}, {270, 480, 5}},
      {{0, 0, 0}, {0, 90, 0}, {4, 0, 2.25f}, {0, 480, 4}},
      // Pitched down 90° it looks along -Y with +Z at the top of the picture.
      {{0, 0, 0}, {90, 0, 0}, {0, -4, 4}, {270, 960, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "world " << c.world.x << "," << c.world.y << "," << c.world.z);
    go->transform().SetPosition(c.camPos);
    go->transform().SetEulerAngles(c.camEuler);
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
    // Going back through the screen point at its depth gives the world point.
    ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
  }
}

TEST_F(CameraTest, ScreenToViewportFollowsTheScreenSize) {
  struct Case {
    int w, h;
    Vec3 screen, viewport;
  };
  const Case cases[] = {
      {540, 960, {270, 480, 3}, {0.5f, 0.5f, 3}},
      {540, 960, {0, 960, 0}, {0, 1, 0}},
      {1080, 1920, {270, 480, 0}, {0.25f, 0.25f, 0}},
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    ExpectNear(cam->ScreenToViewportPoint(c.screen), c.viewport, 1e-6f);
    ExpectNear(cam->ViewportToScreenPoint(c.viewport), c.screen, 1e-4f);
  }
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraAndForgetsDisabledOnes) {
  GameObject* other = engine.activeScene()->CreateObject("other");
  Camera* plain = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  go->SetActive(false);
  EXPECT_EQ(Camera::main(), plain);
  other->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// Objects kept across a scene load do not enable again; the next scene's lists still hold them.
TEST_F(CameraTest, SurvivorsOfASceneLoadStayListed) {
  engine.RegisterScene("next", [](Scene&) {});
  engine.activeScene()->DontDestroyOnLoad(go);
  engine.LoadScene("next");
  EXPECT_EQ(Camera::main(), nullptr);  // no list made yet: nothing has asked for one
  Scene& next = *engine.activeScene();
  ASSERT_EQ(next.System<RenderWorld>().cameras().size(), 1u);
  EXPECT_EQ(Camera::main(), cam);
  // And a survivor that enables later is not listed twice.
  go->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  go->SetActive(true);
  EXPECT_EQ(next.System<RenderWorld>().cameras().size(), 1u);
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughThePixel) {
  go->transform().SetPosition(Vec3(0, 3, -2));
  go->transform().SetEulerAngles(Vec3(30, 10, 0));
  Vec3 target(0.4f, 0.5f, 3.f);
  Vec3 s = cam->WorldToScreenPoint(target);
  Ray ray = cam->ScreenPointToRay(s);
  Vec3 toTarget = target - ray.origin;
  Vec3 along = ray.direction * glm::dot(toTarget, ray.direction);
  EXPECT_LT(glm::length(toTarget - along), 1e-3f);
}

// On a screen wider than wideAspect the view is as wide as at that aspect, narrowed round
// wideFocus: with the focus at the bottom, the bottom edge of the full view stays the bottom edge;
// rays through pixels still pass through what is drawn there. Narrower screens are untouched.
TEST_F(CameraTest, AWideScreenNarrowsTheViewRoundItsFocus) {
  cam->wideAspect = 1.f;
  Screen::SetSize(1920, 1080);  // aspect 16/9: the view narrows 16/9 times
  const struct {
    float focus;
    Vec3 point;     // camera at the origin looking down +Z
    Vec3 viewport;  // where it lands (x, y)
  } cases[] = {
      {0.5f, Vec3(1.f, 0.f, 1.f), Vec3(1.f, 0.5f, 1.f)},  // as wide as a square screen
      {0.5f, Vec3(0.f, 0.f, 1.f), Vec3(0.5f, 0.5f, 1.f)},
      {0.f, Vec3(0.f, -1.f, 1.f), Vec3(0.5f, 0.f, 1.f)},  // the full view's bottom stays
      {1.f, Vec3(0.f, 1.f, 1.f), Vec3(0.5f, 1.f, 1.f)},   // its top stays
      {0.f, Vec3(1.f, -1.f, 2.f), Vec3(0.75f, 0.5f - 0.5f / 9.f, 2.f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    cam->wideFocus = c.focus;
    ExpectNear(cam->WorldToViewportPoint(c.point), c.viewport);
    const Ray ray = cam->ViewportPointToRay(Vec3(0.3f, 0.2f, 0.f));
    const Vec3 p = ray.origin + ray.direction * 5.f;
    const Vec3 back = cam->WorldToViewportPoint(p);
    EXPECT_NEAR(back.x, 0.3f, 1e-4f);
    EXPECT_NEAR(back.y, 0.2f, 1e-4f);
  }
  EXPECT_NEAR(cam->verticalFieldOfView(), 2.f * std::atan(9.f / 16.f) * kRad2Deg, 1e-3f);
  Screen::SetSize(1080, 1080);
  EXPECT_FLOAT_EQ(cam->verticalFieldOfView(), 90.f);
  EXPECT_FLOAT_EQ(cam->verticalShift(), 0.f);
}

TEST_F(CameraTest, FrustumKeepsBoxesTouchingTheViewAndDropsOnlyThoseWhollyOutside) {
  // At the origin looking down +z with a 90° vertical view on a 540 x 960 screen: at depth d the
  // view reaches ±d up and down and ±0.5625 d sideways.
  const Frustum f(cam->projectionMatrix() * cam->worldToCameraMatrix());
  struct Case {
    const char* what;
    Bounds box;
    bool visible;
  };
  const float far = cam->farClipPlane;
  const Case cases[] = {
      {"straight ahead", Bounds{Vec3(0, 0, 5), Vec3(0.5f)}, true},
      {"around the eye", Bounds{Vec3(0), Vec3(1.f)}, true},
      {"behind", Bounds{Vec3(0, 0, -5), Vec3(0.5f)}, false},
      {"past the top", Bounds{Vec3(0, 7, 5), Vec3(0.5f)}, false},
      {"reaching in from the top", Bounds{Vec3(0, 5.3f, 5), Vec3(0.5f)}, true},
      {"past the side", Bounds{Vec3(4, 0, 5), Vec3(0.5f)}, false},
      {"reaching in from the side", Bounds{Vec3(3, 0, 5), Vec3(0.5f)}, true},
      {"beyond the far plane", Bounds{Vec3(0, 0, far + 2), Vec3(1.f)}, false},
      {"flat, in view", Bounds{Vec3(0, 0, 5), Vec3(0.f)}, true},
      {"not a box at all", Bounds{Vec3(std::nanf("")), Vec3(1.f)}, true},
      // Long thin boxes: each plane must use the extent along its own normal.
      {"a pole reaching down in from the top", Bounds{Vec3(0, 7, 5), Vec3(0.01f, 2.2f, 0.01f)},
       true},
      {"a pole across, above the top", Bounds{Vec3(0, 7, 5), Vec3(2.2f, 0.01f, 0.01f)}, false},
      {"a rod along the view, above the top", Bounds{Vec3(0, 7, 5), Vec3(0.01f, 0.01f, 1.f)},
       false},
      {"a beam reaching in from the side", Bounds{Vec3(4, 0, 5), Vec3(1.3f, 0.01f, 0.01f)}, true},
      {"a pole upright, past the side", Bounds{Vec3(4, 0, 5), Vec3(0.01f, 1.3f, 0.01f)}, false},
      {"a rod reaching back in from beyond the far plane",
       Bounds{Vec3(0, 0, far + 2), Vec3(0.01f, 0.01f, 2.5f)}, true},
      {"a wide card beyond the far plane", Bounds{Vec3(0, 0, far + 2), Vec3(2.5f, 2.5f, 0.01f)},
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(f.Intersects(c.box), c.visible) << c.what;
}

}  // namespace
}  // namespace eng
