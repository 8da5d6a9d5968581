// The settings panel as scene data: a round cog button in the start screen's top row beside the
// sound switches, and the panel: a dimmed backdrop that catches every touch, a card with the
// title, four rows (a name and an ON / OFF switch) and the done button. Both start inactive but
// the button, which shows at once. Depends on platform/ui and SettingsPanel.
#pragma once

namespace eng {
class Scene;
class Transform;
}  // namespace eng

namespace game {

class SettingsPanel;

// The cog goes into `buttonRow` (the start screen's row of switches, which spaces it) or, without
// one, into the canvas's top-left corner.
SettingsPanel* CreateSettingsPanel(eng::Scene& scene, eng::Transform& canvas,
                                   eng::Transform* buttonRow = nullptr);

}  // namespace game
