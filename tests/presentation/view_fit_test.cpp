#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/scenes/feedback_template.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace game {
namespace {

struct Shape {
  int width, height;
};

// The quads hung in front of the camera must still cover the whole view after the screen changes
// shape (a phone rotated, a window resized), not only the shape the scene was built for.
class ViewFitTest : public ::testing::TestWithParam<Shape> {
 protected:
  void TearDown() override { eng::Screen::SetSize(540, 960); }
};

TEST_P(ViewFitTest, CameraQuadsCoverTheViewAfterTheScreenChangesShape) {
  eng::Screen::SetSize(540, 960);
  eng::Engine engine;
  engine.SetScene(std::make_unique<eng::Scene>("fit"));
  eng::Scene& s = *engine.activeScene();
  eng::Camera* camera = nullptr;
  {
    eng::Scene::BuildScope build(s);
    camera = s.CreateObject("Camera")->AddComponent<eng::Camera>();
    camera->fitAspect = 9.f / 16.f;
    CreateFog(s, *camera);
  }
  engine.Step();
  const Shape shape = GetParam();
  eng::Screen::SetSize(shape.width, shape.height);
  engine.Step();

  const float aspect = static_cast<float>(shape.width) / static_cast<float>(shape.height);
  const float t = std::tan(0.5f * camera->verticalFieldOfView() * eng::kDeg2Rad);
  for (const char* name : {"Backdrop", "Vignette", "FogSimple", "FogRainbow"}) {
    SCOPED_TRACE(name);
    eng::Transform* quad = camera->transform().Find(name);
    ASSERT_NE(quad, nullptr);
    const float d = quad->localPosition().z;
    const eng::Vec3 scale = quad->localScale();
    // Half the view's width at the quad's distance, and the view's bottom edge.
    EXPECT_GE(0.5f * scale.x, d * t * aspect);
    EXPECT_LE(quad->localPosition().y - 0.5f * scale.y, -d * t);
    if (std::string(name) == "Backdrop" || std::string(name) == "Vignette") {
      EXPECT_GE(quad->localPosition().y + 0.5f * scale.y, d * t);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ViewFitTest,
                         ::testing::Values(Shape{2532, 1170}, Shape{1920, 600}, Shape{540, 1260},
                                           Shape{768, 1024}, Shape{540, 960}));

}  // namespace
}  // namespace game
