/*
 * Start draws a long and a short width and runs one stretch to the short one, whose completion
 * calls Breathe to build the endless loop. Close can come in either phase, so it stops both the
 * loop and any tween on the bar before it shrinks the width.
 */
#include "game/presentation/ui_line.h"

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace game {

void UILine::Start() {
  rt = GetComponent<eng::RectTransform>();
  eng::RectTransform* r = rt.get();
  if (!r) return;  // not a UI element: nothing to stretch
  initialHeight = r->sizeDelta().y;
  eng::Random& rnd = eng::Random::Global();
  // The short width comes from the lowest third and the long one from the rest, so long is not
  // below short: with 40 and 300 a third is 86.67, and the ranges meet at 126.67.
  const float third = (maxWidth - minWidth) / 3.f;
  const float longWidth = rnd.Range(minWidth + third, maxWidth);
  const float shortWidth = rnd.Range(minWidth, minWidth + third);
  eng::Ref<UILine> self(this);
  eng::DOSizeDelta(*r, eng::Vec2(shortWidth, initialHeight), rnd.Range(1.f, 2.f))
      .OnComplete([self, longWidth, shortWidth] {
        if (UILine* l = self.get()) l->Breathe(longWidth, shortWidth);
      });
}

void UILine::Breathe(float longWidth, float shortWidth) {
  eng::RectTransform* r = rt.get();
  if (!r) return;
  eng::Random& rnd = eng::Random::Global();
  const float stretch = rnd.Range(1.f, 2.f);
  const float relax = rnd.Range(1.f, 2.f);
  sequence = eng::DOSequence();
  // The loop begins and ends at the short width, so a restart shows no jump.
  sequence.Append(eng::DOSizeDelta(*r, eng::Vec2(longWidth, initialHeight), stretch))
      .Append(eng::DOSizeDelta(*r, eng::Vec2(shortWidth, initialHeight), relax))
      .SetLoops(-1, eng::LoopType::Restart);
}

void UILine::Close() {
  sequence.Kill();
  eng::RectTransform* r = rt.get();
  if (!r) return;
  // Also the first stretch, so its completion never starts the loop.
  eng::KillTarget(r);
  eng::DOSizeDelta(*r, eng::Vec2(0.f, initialHeight), kCloseSeconds).SetEase(eng::Ease::OutBack);
}

}  // namespace game
