// WhiteScreen: fades the white full-screen image on its own object to transparent over two
// seconds when the scene starts. The image stays in place, fully transparent. Depends on the UI's
// Graphic colour tween.
#pragma once

#include "platform/core/component.h"

namespace game {

class WhiteScreen : public eng::Component {
 protected:
  void Start() override;
};

}  // namespace game
