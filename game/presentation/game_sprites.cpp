/*
 * Paints two pictures by turning distances to simple shapes into coverage and layering colours per
 * pixel, with each result cached under its name and size.
 */
#include "game/presentation/game_sprites.h"

#include <algorithm>
#include <vector>

#include "platform/ui/sprite_paint.h"

namespace game::GameSprites {

using eng::Color;
using eng::Texture2D;
using eng::Vec2;
using namespace eng::sprite_paint;

std::shared_ptr<Texture2D> Coin(int size) {
  // Clamped before the key is built, so sizes of 0 or less share the entry for 1.
  size = std::max(size, 1);
  return Cached(Key("coin", {float(size)}), [&] {
    // One pixel short of the image's edge leaves room for the soft rim: size 128 gives 63.
    float r = size * 0.5f - 1.f;
    std::vector<Vec2> star = StarPoints(r * 0.45f, r * 0.2f, 5);
    return Paint(
        size, size,
        [=](Vec2 p) {
          Color c(0.f);
          c = Over(c, Color(0.72f, 0.45f, 0.05f, Coverage(Disc(p, r))));          // rim
          c = Over(c, Color(1.00f, 0.78f, 0.16f, Coverage(Disc(p, r * 0.82f))));  // face
          c = Over(c, Color(1.00f, 0.92f, 0.45f, Coverage(Polygon(p, star))));    // raised star
          float shine = Coverage(
              Segment(p, Vec2(-r * 0.45f, r * 0.2f), Vec2(-r * 0.2f, r * 0.5f), r * 0.06f));
          // Scaling by c.a keeps the highlight from showing outside the coin.
          return Over(c, Color(1, 1, 1, shine * 0.6f * c.a));
        },
        r + 1.f);
  });
}

std::shared_ptr<Texture2D> Hand(int size) {
  size = std::max(size, 1);
  return Cached(Key("hand", {float(size)}), [&] {
    const float u = size / 100.f;  // drawn on a 100 × 100 grid, centred
    auto shape = [u](Vec2 p) {
      p /= u;
      float d = Box(p - Vec2(2, -22), Vec2(20, 18), 9);             // palm
      d = std::min(d, Segment(p, Vec2(-6, -10), Vec2(-6, 40), 7));  // index finger, up
      d = std::min(d, Segment(p, Vec2(6, -6), Vec2(6, 8), 7));      // folded fingers
      d = std::min(d, Segment(p, Vec2(16, -8), Vec2(16, 4), 6.5f));
      d = std::min(d, Segment(p, Vec2(-20, -20), Vec2(-30, -4), 6.5f));  // thumb
      d = std::min(d, Box(p - Vec2(2, -44), Vec2(14, 8), 4));            // wrist
      // Back from grid units to pixels, the unit outline is in.
      return d * u;
    };
    const float outline = 3.5f * u;
    return Paint(size, size, [=](Vec2 p) {
      float d = shape(p);
      Color c(0.15f, 0.15f, 0.2f, Coverage(d));
      // Adding the outline shrinks the white shape inside the dark one: at size 200 the border is
      // 7 pixels wide.
      return Over(c, Color(1, 1, 1, Coverage(d + outline)));
    });
  });
}

}  // namespace game::GameSprites
