// Sprites: the UI's generic images, drawn from code into textures (no image files). White shapes
// are meant to be coloured by an Image's colour. Each shape is made once per set of arguments and
// then shared; a game paints its own with sprite_paint.h. Depends on render's Texture2D.
#pragma once

#include <memory>

#include "platform/render/texture.h"

namespace eng {

namespace Sprites {
// A white rectangle of w × h pixels with corners rounded by `radius` pixels.
std::shared_ptr<Texture2D> RoundedRect(int w, int h, int radius);
// A white disc.
std::shared_ptr<Texture2D> Circle(int size = 128);
// A white star with `points` tips; innerRatio is the inner radius over the outer one.
std::shared_ptr<Texture2D> Star(int size = 128, int points = 5, float innerRatio = 0.45f);
// A white loudspeaker with two sound waves; `crossed` draws a slash through it instead of waves.
std::shared_ptr<Texture2D> Speaker(int size = 128, bool crossed = false);
// A white pair of joined music notes; `crossed` adds a slash through them.
std::shared_ptr<Texture2D> MusicNote(int size = 128, bool crossed = false);
// White rays around a soft centre, fading outward.
std::shared_ptr<Texture2D> Burst(int size = 256, int rays = 12);
// A plain white 1 × 1 texture.
std::shared_ptr<Texture2D> White();
}  // namespace Sprites

}  // namespace eng
