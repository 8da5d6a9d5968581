// The overlay's triangles: what is drawn, in which batches.
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_geometry.h"
#include "ui_fixture.h"

namespace eng {
namespace {

class GeometryTest : public UiFixture {
 protected:
  Image* MakeImage(const std::shared_ptr<Texture2D>& sprite, Vec2 at) {
    RectTransform* rt = CreateUiObject(scene(), "img", root(), Vec2(100.f));
    rt->SetAnchoredPosition(at);
    return rt->gameObject().AddComponent<Image>(sprite);
  }
  std::shared_ptr<Texture2D> red = std::make_shared<Texture2D>(4, 4, Color(1, 0, 0, 1));
  std::shared_ptr<Texture2D> blue = std::make_shared<Texture2D>(4, 4, Color(0, 0, 1, 1));
};

TEST_F(GeometryTest, ElementsWithNoAreaOnScreenAddNothingAndSplitNoBatch) {
  MakeImage(red, Vec2(-200.f, 0.f));
  Image* collapsed = MakeImage(blue, Vec2(0.f));
  collapsed->transform().SetLocalScale(Vec3(0.f));
  Image* flat = MakeImage(blue, Vec2(0.f, 200.f));
  flat->transform().SetLocalScale(Vec3(1.f, 0.f, 1.f));
  Image* thin = MakeImage(blue, Vec2(0.f, -200.f));
  thin->rectTransform().SetSizeDelta(Vec2(0.f, 100.f));
  MakeImage(red, Vec2(200.f, 0.f));
  engine.Step();
  const UiGeometry& g = ui().BuildGeometry();
  ASSERT_EQ(g.batches().size(), 1u);
  EXPECT_EQ(g.batches()[0].texture, red);
  EXPECT_EQ(g.batches()[0].count, 12u);
  EXPECT_EQ(g.vertices().size(), 12u);

  // Turned on its side or mirrored, an element still has its area and is drawn.
  collapsed->transform().SetLocalScale(Vec3(-1.f, 1.f, 1.f));
  flat->transform().SetLocalRotation(Euler(0.f, 0.f, 90.f));
  flat->transform().SetLocalScale(Vec3(1.f));
  engine.Step();
  const UiGeometry& shown = ui().BuildGeometry();
  ASSERT_EQ(shown.batches().size(), 3u);
  EXPECT_EQ(shown.batches()[1].texture, blue);
  EXPECT_EQ(shown.batches()[1].count, 12u);
}

}  // namespace
}  // namespace eng
