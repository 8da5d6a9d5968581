// Camera: a perspective (or orthographic) view from its object's transform, looking along the
// object's forward axis (+Z) with +Y up and +X to the right of the picture. Projections use the
// whole screen (eng::Screen): screen points are pixels from the bottom-left corner with z the
// depth in front of the camera in world units; viewport points run 0..1 across the screen.
// Camera::main() is the active scene's enabled camera tagged "MainCamera", else its first enabled
// camera, else null.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/geometry.h"
#include "platform/core/math.h"

namespace eng {

class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  // Above 0 (a width over height): on a screen narrower than this, the vertical field of view
  // widens so that the view is as wide as it is at this aspect; a portrait course keeps its
  // width framed on tall phones. Wider screens keep fieldOfView.
  float fitAspect = 0.f;
  // Above 0 (a width over height): on a screen wider than this, the vertical field of view
  // narrows so that the view is as wide as it is at this aspect; a course framed for a phone
  // keeps a readable share of a landscape or desktop screen. Narrower screens are not touched.
  float wideAspect = 0.f;
  // The height on the view (0 bottom, 1 top) that stays in place when wideAspect narrows it: 0.5
  // narrows round the middle; lower keeps what stands low on the screen (a razor above the
  // buttons) where it was, and the view's centre moves off the camera's axis.
  float wideFocus = 0.5f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  bool orthographic = false;
  float orthographicSize = 5.f;  // half the view height in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};

  static Camera* main();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // The vertical field of view the projection uses (fieldOfView, widened by fitAspect on narrow
  // screens, narrowed by wideAspect on wide ones).
  float verticalFieldOfView() const;
  // Where the view's centre lies off the camera's axis (up positive), in half-heights of the view
  // (0 unless wideAspect narrows it round a wideFocus other than 0.5).
  float verticalShift() const;

  // World to camera space as GL expects it (looking down -Z): the camera transform's inverse,
  // mirrored in z.
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // z is the distance in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ViewportPointToRay(Vec3 viewport) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  uint64_t worldId_ = 0;  // the RenderWorld that lists this, 0 for none
};

}  // namespace eng
