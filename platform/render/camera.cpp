/*
 * Converts points between world, viewport and screen space for a camera, and lists enabled cameras
 * in their scene's RenderWorld, where main() looks them up. The field of view and shift are worked
 * out afresh from the screen's aspect at each call. Both the projection matrix and its
 * hand-written inverse in ViewportToWorldPoint use them, so a change to one must be matched in the
 * other or picking rays drift from the picture.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/screen.h"
#include "platform/render/render_world.h"

namespace eng {

Camera* Camera::main() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  RenderWorld* w = s ? s->FindSystem<RenderWorld>() : nullptr;
  if (!w || w->cameras().empty()) return nullptr;
  for (Camera* c : w->cameras())
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return w->cameras().front();
}

void Camera::OnEnable() { scene().System<RenderWorld>().Add(this); }

void Camera::OnDisable() {
  // Unlike System in OnEnable, FindSystem can give null, so disabling does not make a RenderWorld
  // just to leave it.
  if (auto* w = scene().FindSystem<RenderWorld>()) w->Remove(this);
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  Mat4 camToWorld = TRS(t.position(), t.rotation(), Vec3(1.f));
  // The unit scale above keeps the object's own scale out of the view. The mirror comes after the
  // inverse, turning +Z forward into the -Z that glm's projections expect.
  return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  Mat4 p =
      glm::perspective(verticalFieldOfView() * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
  // This term multiplies eye z while w is -z, so after the divide y drops by the shift at every
  // depth.
  p[2][1] = verticalShift();  // an off-centre frustum: (top + bottom) / (top - bottom)
  return p;
}

float Camera::verticalShift() const {
  const float a = aspect();
  if (orthographic || !(wideAspect > 0.f) || !(a > wideAspect)) return 0.f;
  const float zoom = a / wideAspect;
  // At aspect 2 with wideAspect 1 and wideFocus 0, zoom is 2 and the shift -1, which keeps the
  // bottom edge in place.
  return (2.f * Clamp01(wideFocus) - 1.f) * (zoom - 1.f);
}

float Camera::verticalFieldOfView() const {
  const float a = aspect();
  if (!(a > 0.f)) return fieldOfView;
  float bound = 0.f;
  if (fitAspect > 0.f && a < fitAspect) bound = fitAspect;
  if (wideAspect > 0.f && a > wideAspect) bound = wideAspect;
  if (bound == 0.f) return fieldOfView;
  // Width goes with tan(half angle) times aspect, so the tangent is scaled, not the angle: 60
  // degrees with fitAspect 1 at aspect 0.5 gives about 98.
  const float half = std::tan(fieldOfView * kDeg2Rad * 0.5f) * bound / a;
  return 2.f * std::atan(half) * kRad2Deg;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec4 eye = worldToCameraMatrix() * Vec4(world, 1.f);
  Vec4 clip = projectionMatrix() * eye;
  float w = orthographic ? 1.f : clip.w;
  // A point in the camera's own plane has w 0; the tiny divisor avoids dividing by zero.
  if (w == 0.f) w = 1e-20f;
  return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -eye.z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  return Vec3(screen.x / static_cast<float>(pixelWidth()),
              screen.y / static_cast<float>(pixelHeight()), screen.z);
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  return Vec3(viewport.x * static_cast<float>(pixelWidth()),
              viewport.y * static_cast<float>(pixelHeight()), viewport.z);
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  // Camera-space point at depth v.z through the viewport point.
  float nx = v.x * 2.f - 1.f, ny = v.y * 2.f - 1.f;
  Vec3 local;
  if (orthographic) {
    local = Vec3(nx * orthographicSize * aspect(), ny * orthographicSize, v.z);
  } else {
    float t = std::tan(verticalFieldOfView() * kDeg2Rad * 0.5f);
    // Adding the shift undoes what the projection took from y.
    local = Vec3(nx * t * aspect() * v.z, (ny + verticalShift()) * t * v.z, v.z);
  }
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vec3 v) const {
  Vec3 a = ViewportToWorldPoint(Vec3(v.x, v.y, nearClipPlane));
  // A second point one unit deeper gives the direction for both projections; v.z is ignored.
  Vec3 b = ViewportToWorldPoint(Vec3(v.x, v.y, nearClipPlane + 1.f));
  return Ray{a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace eng
