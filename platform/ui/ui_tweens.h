// Tweens of UI properties on the tweening library: size and anchored position of a
// RectTransform, colour and alpha of a Graphic. Each tween's target is the component it changes,
// so KillTarget(rectTransform) or KillTarget(image) stops them.
#pragma once

#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace eng {

class Graphic;
class RectTransform;

Tween DOSizeDelta(RectTransform& rt, Vec2 end, float duration);
Tween DOAnchorPos(RectTransform& rt, Vec2 end, float duration);
Tween DOColor(Graphic& g, Color end, float duration);
Tween DOFade(Graphic& g, float alpha, float duration);

}  // namespace eng
