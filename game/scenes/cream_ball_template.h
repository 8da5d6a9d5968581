// The cream ball and the hair as scene data (templates that the cream generator instantiates).
// A ball: tag "Balls", layer 9 (the layout moves half of them to 10), a sphere collider of
// diameter 1 (the ball's uniform scale is its size), a rigid body that starts kinematic with
// angular drag 0.05 (its shrink state), without gravity and with a strong linear drag, so freed
// cream stays on the round leg and only moves where the razor pushes it. It is drawn by the
// field's cream material, not by itself.
// A hair: tag "Hair", a Hair component, its mesh as child 0 (at zero scale until it appears) and a
// gravity-free body with a small box so that the razor's head reports touching it.
#pragma once

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace game {

eng::GameObject* CreamBallTemplate(eng::Scene& scene);
eng::GameObject* HairTemplate(eng::Scene& scene);

}  // namespace game
