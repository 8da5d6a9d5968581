// ViewFit: keeps a quad that hangs in front of its camera (a backdrop, a vignette, a fog band)
// covering the view when the screen changes shape: a rotated phone or a resized window changes
// the camera's aspect and, through its fitAspect and wideAspect, its field of view (and where the
// view's middle lies). It re-lays the quad only
// when either has changed since the last frame. Depends on platform/render's Camera.
#pragma once

#include "platform/core/component.h"

namespace eng {
class Camera;
}

namespace game {

class ViewFit : public eng::Component {
 public:
  eng::Camera* camera = nullptr;  // the parent camera, whose child this quad is
  float distance = 1.f;           // along the view, in the camera's units
  // Below 0: a quad centred on the view, 2.2 half-heights tall. Otherwise a band from just under
  // the view's bottom up to this fraction of its height.
  float top = -1.f;

  // Lays the quad out for the camera as it is now.
  void Fit();
  void LateUpdate();

 private:
  float fov_ = -1.f, aspect_ = -1.f;
};

}  // namespace game
