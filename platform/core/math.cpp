/*
 * Implements the rotation, angle and stepping helpers over GLM. Euler and EulerAngles are a pair
 * that must agree on the order Ry * Rx * Rz, so a change to one needs the matching change in the
 * other. Inputs to asin and acos are clamped first, because rounding can push a cosine just past 1
 * and the result would be NaN.
 */
#include "platform/core/math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.f;
  return Clamp01((v - a) / (b - a));
}

Quat Euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  // The rightmost factor acts first: z, then x, then y.
  return qy * qx * qz;
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0.f) a += 360.f;
  // A tiny negative angle such as -1e-6 rounds to exactly 360 when 360 is added, so it is brought
  // back to 0 here.
  if (a >= 360.f) a -= 360.f;
  return a;
}

Vec3 EulerAngles(Quat q) {
  // Matrix of R = Ry * Rx * Rz; m[col][row] in GLM.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = -m[2][1];  // row 1, column 2
  sx = sx > 1.f ? 1.f : (sx < -1.f ? -1.f : sx);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: put the whole turn into y
    // With x at 90 or -90 degrees, y and z turn about the same axis and only their combination is
    // defined.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quat RLerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // b and -b are the same rotation; flipping the sign picks the shorter way round.
  if (glm::dot(a, b) < 0.f) b = -b;
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
         a.z + (b.z - a.z) * t);
  float len = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
  if (len < 1e-20f) return Identity();
  return Quat(r.w / len, r.x / len, r.y / len, r.z / len);
}

Quat Slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat LookRotation(Vec3 dir, Vec3 up) {
  if (glm::dot(dir, dir) < 1e-20f) return Identity();
  Vec3 f = glm::normalize(dir);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // dir parallel to up: any right axis perpendicular to f will do
    r = glm::cross(std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  // The columns are the images of +X, +Y and +Z, so +Z lands on f.
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float Angle(Vec3 from, Vec3 to) {
  float d = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (d < 1e-15f) return 0.f;
  float c = glm::dot(from, to) / d;
  c = c > 1.f ? 1.f : (c < -1.f ? -1.f : c);
  return std::acos(c) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = Angle(from, to);
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0.f ? -a : a;
}

float Angle(Quat a, Quat b) {
  float d = std::fabs(glm::dot(a, b));
  d = d > 1.f ? 1.f : d;
  // The dot product is the cosine of half the angle: for a 90 degree turn it is 0.7071, acos gives
  // 45, doubled to 90.
  return 2.f * std::acos(d) * kRad2Deg;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.f) return target;
  return current + d / len * maxDelta;
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.f);
  return m;
}

}  // namespace eng
