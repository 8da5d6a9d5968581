#include "game/presentation/progress_bar.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace game {

void ProgressBar::FillNow(float fraction) {
  eng::Kill(tween_);
  fraction_ = std::clamp(fraction, 0.f, 1.f);
  if (eng::RectTransform* rt = fill.get())
    rt->SetSizeDelta(eng::Vec2(width * fraction_, rt->sizeDelta().y));
}

void ProgressBar::Fill(float fraction, float seconds) {
  eng::Kill(tween_);
  fraction_ = std::clamp(fraction, 0.f, 1.f);
  if (eng::RectTransform* rt = fill.get())
    tween_ = eng::DOSizeDelta(*rt, eng::Vec2(width * fraction_, rt->sizeDelta().y), seconds);
}

}  // namespace game
