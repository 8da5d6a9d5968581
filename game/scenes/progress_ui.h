// The bars that show progress, as scene data: the level bar at the top of the screen during play
// (the level's number, a bar of the pieces passed, the next level's number), hidden until the tap
// to play; and the win panel's unlock bar, a small card under the panel's card ("NEXT RAZOR", a
// bar of stars and their count), hidden until the panel plays it. Depends on platform/ui,
// ProgressBar and UnlockBar.
#pragma once

namespace eng {
class GameObject;
class Scene;
class Text;
class Transform;
}  // namespace eng

namespace game {

class ProgressBar;
class UnlockBar;

struct LevelBar {
  ProgressBar* bar = nullptr;
  eng::GameObject* root = nullptr;  // inactive until shown
  eng::Text* level = nullptr;       // the level's number, left of the bar
  eng::Text* next = nullptr;        // the next one, right of it
};
LevelBar CreateLevelBar(eng::Scene& scene, eng::Transform& canvas);
// Under the win panel's root (the full-screen object the panel is on).
UnlockBar* CreateUnlockBar(eng::Scene& scene, eng::Transform& panelRoot);

}  // namespace game
