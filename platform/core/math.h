// Vector maths on GLM with the game's conventions: +Y up, +Z forward, angles in degrees,
// Euler(x, y, z) rotates by z about Z, then x about X, then y about Y; lerps clamp t to [0, 1].
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // GLM stores (w, x, y, z); Quat(w, x, y, z) constructs
using Mat4 = glm::mat4;
using Color = glm::vec4;  // RGBA, 0..1

inline float Clamp01(float t) { return t < 0.f ? 0.f : (t > 1.f ? 1.f : t); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec4 Lerp(Vec4 a, Vec4 b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Inverse of Lerp: where v lies between a and b, clamped to [0, 1].
float InverseLerp(float a, float b, float v);

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

// Rotation by z degrees about Z, then x about X, then y about Y.
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
// Euler angles in degrees (each in [0, 360)) that Euler() turns back into q.
Vec3 EulerAngles(Quat q);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quat RLerp(Quat a, Quat b, float t);
// Spherical interpolation, t clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);
// Rotation turning `forward` (+Z) along dir with its up axis toward `up`.
Quat LookRotation(Vec3 dir, Vec3 up = Vec3(0, 1, 0));
// Angle in degrees between two vectors, 0..180.
float Angle(Vec3 from, Vec3 to);
// Angle from `from` to `to` in degrees, signed by the turn's sense about `axis`.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
// Angle between two rotations in degrees.
float Angle(Quat a, Quat b);
// Moves `current` toward `target` by at most maxDelta.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);

inline Quat Identity() { return Quat(1, 0, 0, 0); }

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace eng
