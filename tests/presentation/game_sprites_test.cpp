#include <gtest/gtest.h>

#include "game/presentation/game_sprites.h"

namespace game {
namespace {

float AlphaAt(const eng::Texture2D& t, float fx, float fy) {  // fractions of the size, y up
  return t
      .GetPixel(static_cast<int>(fx * static_cast<float>(t.width() - 1)),
                static_cast<int>(fy * static_cast<float>(t.height() - 1)))
      .a;
}

TEST(GameSpritesTest, CoinAndHandCoverWhereTheyShouldAndAreShared) {
  struct Probe {
    float x, y, alpha;
  };
  struct Case {
    const char* name;
    std::shared_ptr<eng::Texture2D> sprite;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"coin", GameSprites::Coin(128), {{0.5f, 0.5f, 1}, {0.02f, 0.02f, 0}}},
      {"hand", GameSprites::Hand(128), {{0.44f, 0.85f, 1}, {0.9f, 0.9f, 0}, {0.5f, 0.3f, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Probe& p : c.probes)
      EXPECT_NEAR(AlphaAt(*c.sprite, p.x, p.y), p.alpha, 0.02f) << p.x << "," << p.y;
  }
  EXPECT_EQ(GameSprites::Coin(128), GameSprites::Coin(128));  // made once, then shared
  EXPECT_NE(GameSprites::Hand(64), GameSprites::Hand(128));
  // The coin is gold whatever colour the image multiplies it by.
  eng::Color face = GameSprites::Coin(128)->GetPixel(40, 64);
  EXPECT_GT(face.r, face.b + 0.5f);
}

}  // namespace
}  // namespace game
