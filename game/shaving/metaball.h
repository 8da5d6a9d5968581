// Metaball: marks an object whose particles or balls are drawn as one merged cream surface. It has
// no fields and does nothing; scene tools and readers of a scene recognise the object by it.
#pragma once

#include "platform/core/component.h"

namespace game {

class Metaball : public eng::Component {};

}  // namespace game
