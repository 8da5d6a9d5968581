/*
 * Each Play call runs one coroutine that owns its Fill, so the numbers and the reward text outlast
 * the caller. The widgets are looked up again after each wait, and a missing one is skipped while
 * the timing goes on. The count text jumps to its new value as the bar starts to move.
 */
#include "game/presentation/unlock_bar.h"

#include <algorithm>

#include "game/presentation/progress_bar.h"
#include "game/presentation/sound_board.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"

namespace game {

namespace {
constexpr float kFillSeconds = 0.6f;
constexpr float kShowRewardSeconds = 1.4f;
// A goal of zero or less gives an empty bar instead of a division by zero; 3 stars of 4 give 0.75.
float Ratio(int stars, int goal) {
  return goal > 0 ? static_cast<float>(stars) / static_cast<float>(goal) : 0.f;
}
}  // namespace

void UnlockBar::Count(int stars, int goal) {
  if (eng::Text* t = count.get()) t->text = std::to_string(stars) + " / " + std::to_string(goal);
}

void UnlockBar::Play(Fill fill) {
  gameObject().SetActive(true);
  eng::StartRoutine(this, Run(std::move(fill)));
}

eng::Routine UnlockBar::Run(Fill fill) {
  if (eng::Text* t = title.get()) t->text = titleWords;
  if (ProgressBar* b = bar.get()) b->FillNow(Ratio(fill.before, fill.goal));
  Count(fill.before, fill.goal);
  co_await eng::WaitForSeconds(fill.delay);
  if (ProgressBar* b = bar.get()) b->Fill(Ratio(fill.after, fill.goal), kFillSeconds);
  Count(fill.after, fill.goal);
  if (!fill.full) co_return;
  co_await eng::WaitForSeconds(kFillSeconds);
  SoundBoard::Play(Cue::Star, 1.5f, 0.9f);
  if (eng::Text* t = title.get()) {
    t->text = fill.reward;
    // Two yoyo loops of 0.15 s swell the title and bring it back to its starting scale.
    eng::DOScale(t->transform(), 1.15f, 0.15f).SetLoops(2, eng::LoopType::Yoyo);
  }
  co_await eng::WaitForSeconds(kShowRewardSeconds);
  if (ProgressBar* b = bar.get()) b->FillNow(Ratio(fill.next, fill.nextGoal));
  Count(fill.next, fill.nextGoal);
}

}  // namespace game
