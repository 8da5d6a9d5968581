// The win panel's overlay as scene data: a dimmed backdrop that catches every touch, a card with
// the title, three star slots (each: a socket, child 0 a burst, child 1 the star), the reward
// line, the collect button bound to WinPanel::PopCoins, and the panel's own coin counter in the
// top right corner where the main screen shows its balance (the coins fly there). Stars, bursts
// and the button start at zero scale; the panel's object starts inactive. Depends on
// platform/ui and the WinPanel component.
#pragma once

#include "platform/core/scene.h"

namespace eng {
class Transform;
}  // namespace eng

namespace game {

class WinPanel;

// The flying coin (a UI image), for WinPanel::coinPrefab.
eng::GameObject* CoinTemplate(eng::Scene& scene);

// Builds the panel under `canvas` (the object of an eng::Canvas) and returns it, inactive.
WinPanel* CreateWinPanel(eng::Scene& scene, eng::Transform& canvas);

}  // namespace game
