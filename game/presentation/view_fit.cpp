/*
 * Lays a quad over the camera's view, measuring in half-heights of the view at the quad's
 * distance. Fit remembers the field of view and aspect it used and LateUpdate compares only those
 * two, so changing distance or top alone needs a direct call to Fit.
 */
#include "game/presentation/view_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace game {

using eng::Vec3;

void ViewFit::Fit() {
  if (!camera) return;
  fov_ = camera->verticalFieldOfView();
  aspect_ = camera->aspect();
  const float half = distance * std::tan(0.5f * fov_ * eng::kDeg2Rad);
  const float centre = camera->verticalShift() * half;  // the view's middle, off the axis
  // Four half-heights wide covers every portrait shape; wide screens get their own width.
  const float a = aspect_ > 0.f ? aspect_ : 1.f;
  const float width = std::max(4.f * half, 2.2f * half * a);
  if (top < 0.f) {
    transform().SetLocalPosition(Vec3(0.f, centre, distance));
    transform().SetLocalScale(Vec3(width, 2.2f * half, 1.f));
    return;
  }
  // With half 1, centre 0 and top 0.5, bottom is -1.1 and height 1.1, so the band ends at the
  // view's middle.
  const float bottom = centre - 1.1f * half;
  const float height = centre + (2.f * top - 1.f) * half - bottom;
  transform().SetLocalPosition(Vec3(0.f, bottom + 0.5f * height, distance));
  transform().SetLocalScale(Vec3(width, height, 1.f));
}

void ViewFit::LateUpdate() {
  if (!camera) return;
  if (camera->verticalFieldOfView() == fov_ && camera->aspect() == aspect_) return;
  Fit();
}

}  // namespace game
