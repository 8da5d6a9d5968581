// The water bucket as scene data: a square tub whose root (at the bucket's position) carries the
// Water passed-trigger at its far end; inside it a "Water"-tagged volume in which the razor's foam
// drains (tall enough that a lifted razor passes through it too) and a rippling water surface
// (RivuloSurface) that the razor's body pushes. In the piece's frame the tub spans z 1.6 .. 6.6
// and x -1.8 .. 1.8 inside; the water lies 0.15 above the root. Depends on water/, physics and
// render.
#pragma once

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace game {

inline constexpr float kBucketInnerStartZ = 1.6f;
inline constexpr float kBucketInnerLength = 5.f;
inline constexpr float kBucketInnerWidth = 3.6f;
inline constexpr float kBucketWaterY = 0.15f;
inline constexpr float kBucketPassedZ = 7.f;  // centre of the root's passed-trigger

eng::GameObject* WaterBucketTemplate(eng::Scene& scene);

}  // namespace game
