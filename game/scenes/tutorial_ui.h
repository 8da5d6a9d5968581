// The tutorial hints' overlay as scene data: the stretching trail, the hand (its fingertip is the
// slide point) and the pulsing swipe hint near the bottom of the screen, all hidden at zero
// scale, and the Tutorial component that drives them. Depends on platform/ui.
#pragma once

namespace eng {
class Scene;
class Transform;
}  // namespace eng

namespace game {

class Tutorial;

// Builds the hints under `canvas` (the object of an eng::Canvas) and returns the Tutorial.
Tutorial* CreateTutorial(eng::Scene& scene, eng::Transform& canvas);

}  // namespace game
