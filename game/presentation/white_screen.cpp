/*
 * Starts one colour tween to white with zero alpha, lasting the tuned whiteFadeSeconds; an object
 * without an Image is left alone.
 */
#include "game/presentation/white_screen.h"

#include "game/tuning/tuning.h"

#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_tweens.h"

namespace game {

void WhiteScreen::Start() {
  if (eng::Image* image = GetComponent<eng::Image>())
    eng::DOColor(*image, eng::Color(1.f, 1.f, 1.f, 0.f), Tuning().ui.whiteFadeSeconds);
}

}  // namespace game
