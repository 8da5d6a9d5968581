// FogController: the scene's fog look. Two shared fog materials, the plain one and the rainbow
// one, each read through its "_FogColor" colour; the controller cross-fades both over one second
// between the "simple" state (plain fog in `simpleColor`, rainbow hidden) and the "rainbow" state
// (plain fog faded to the background colour, rainbow shown). A fog plane given to it is not drawn
// while its fog colour is wholly clear (the rainbow's, most of a level): it would change no pixel.
// Depends on platform/render materials and renderers, and platform/tween.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/tween/tween.h"

namespace eng {
class MeshRenderer;
}

namespace game {

class FogController : public eng::Component {
 public:
  // The grey of the rainbow fog; its alpha is 0 when simple and 1 when rainbow.
  static constexpr eng::Vec3 kRainbowGrey{0.7f, 0.7f, 0.7f};

  std::shared_ptr<eng::Material> fogSimple;
  std::shared_ptr<eng::Material> fogRainbow;
  // The planes drawn with them, if any.
  eng::Ref<eng::MeshRenderer> simplePlane, rainbowPlane;
  eng::Color simpleColor{1.f, 1.f, 1.f, 1.f};
  eng::Color bgColor{1.f, 1.f, 1.f, 1.f};
  eng::Tween tweenSimple;
  eng::Tween tweenRainbow;
  bool rainbow = false;

  void SwitchToRainbow();
  void SwitchToSimple();
  // After the fades have stepped: each plane drawn only while its fog can be seen.
  void LateUpdate();

 protected:
  // The materials are shared assets that outlive a scene: every level starts from plain fog.
  void OnEnable() override;

 private:
  void FadeTo(eng::Color simpleTarget, eng::Color rainbowTarget);
};

}  // namespace game
