// The light every scene shares: the sun's direction and colour and the two ambient colours, from
// the "look" tuning. The renderer reads them each frame, so re-applying after a tuning reload
// shows a changed light at once.
#pragma once

namespace game {

void ApplyLighting();

}  // namespace game
