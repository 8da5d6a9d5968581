// GameSprites: the game's own pictures drawn from code, on the engine's sprite painter
// (platform/ui/sprite_paint.h): the coin and the tutorial's pointing hand. Both carry their own
// colours; each is made once per size and then shared. Plain data, no GL.
#pragma once

#include <memory>

#include "platform/render/texture.h"

namespace game::GameSprites {

// A gold coin with a rim and a raised star.
std::shared_ptr<eng::Texture2D> Coin(int size = 128);
// A white hand with a dark outline, index finger pointing up (its tip near the top centre).
std::shared_ptr<eng::Texture2D> Hand(int size = 128);

}  // namespace game::GameSprites
