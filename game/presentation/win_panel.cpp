/*
 * Plays the win panel as a chain of coroutines: stars pop in one by one, then the collect button
 * grows and settles into an endless idle loop. PopCoins ends that loop through the shared
 * sequence, throws coins at the counter, raises RewardCollected and, after waiting on the save,
 * reloads the scene. The balance, starCount and saved callbacks are optional, and each has a
 * fallback when unset.
 */
#include "game/presentation/win_panel.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "game/presentation/sound_board.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/io/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace game {

namespace {

constexpr float kBurstStartFraction = 0.85f;
constexpr float kBurstSeconds = 0.5f;
constexpr eng::Vec3 kBurstScale{2.f};
constexpr eng::Color kBurstFaded{1.f, 1.f, 1.f, 0.f};
constexpr eng::Vec3 kWobble{0.f, 0.f, -2.f};
constexpr eng::Vec3 kRested{0.95f};

// An authored curve when there is one, else the library's default ease.
template <class H>
void EaseBy(H& tween, const eng::AnimationCurve& curve) {
  if (!curve.empty()) tween.SetEase(curve);
}

}  // namespace

void WinPanel::ShowBalance() {
  if (eng::Text* t = coinsText.get(); t && balance) t->text = std::to_string(balance());
}

void WinPanel::Show() { ShowBalance(); }

void WinPanel::StartAnimation() {
  // Without a callback the rating is 3; a returned 0 becomes 1 and a 5 becomes 3, so count - 1 is
  // a valid star index. A word list shorter than the rating leaves the text as it was.
  const int count = std::clamp(starCount ? starCount() : 3, 1, 3);
  if (eng::Text* t = ratingText.get(); t && static_cast<size_t>(count) <= ratingWords.size())
    t->text = ratingWords[static_cast<size_t>(count - 1)];
  eng::StartRoutine(this, ShowStars(count));
  // Listeners get the rating without waiting for the last star.
  Rated.Raise(count);
}

void WinPanel::Update() {
  if (eng::Input::GetKeyDown(eng::Key::S)) {
    Show();
    StartAnimation();
  }
}

eng::Routine WinPanel::ShowStars(int count) {
  for (int i = 0; i < count; ++i) {
    // Fewer slots than stars would be a scene fault; the stars there are still shown.
    if (static_cast<size_t>(i) < stars.size() && stars[static_cast<size_t>(i)]) {
      ShowStar(*stars[static_cast<size_t>(i)]);
      // A major triad upward: each star rings higher than the one before.
      static constexpr float kStarPitch[3] = {1.f, 1.259921f, 1.498307f};
      SoundBoard::Play(Cue::Star, kStarPitch[std::min(i, 2)], 0.8f);
    }
    // The wait also follows an empty slot and the last star, so the button comes one gap after the
    // stars.
    co_await eng::WaitForSeconds(betweenStarsTime);
  }
  if (collect) eng::StartRoutine(this, ButtonAppear(*collect));
}

void WinPanel::ShowStar(eng::Transform& star) {
  // Child order matters: the burst is child 0 and the graphic child 1. A star with fewer children
  // is left as it is.
  if (star.childCount() < 2) return;
  eng::Transform& burst = *star.GetChild(0);
  eng::Transform& graphic = *star.GetChild(1);
  eng::Tween grow = eng::DOScale(graphic, eng::Vec3(1.f), starScaleTime);
  EaseBy(grow, starCurve);
  // The burst goes off just before the star has grown.
  const float delay = kBurstStartFraction * starScaleTime;
  // With a starScaleTime of 0.4 s the burst starts at 0.34 s and has grown and faded by 0.84 s.
  eng::DOScale(burst, kBurstScale, kBurstSeconds).SetDelay(delay);
  if (auto* image = burst.gameObject().GetComponent<eng::Image>())
    eng::DOColor(*image, kBurstFaded, kBurstSeconds).SetDelay(delay);
}

eng::Routine WinPanel::ButtonAppear(eng::Transform& btn) {
  eng::DOScale(btn, eng::Vec3(1.f), buttonAppearTime);
  co_await eng::WaitForSeconds(0.5f * buttonAppearTime);
  eng::Tween turn = eng::DORotate(btn, kWobble, 1.f);
  EaseBy(turn, buttonCurve);
  // The turn takes 1 s and the shrink starts 0.6 s into it, so the 0.8 s wait below outlasts both
  // before the idle loop takes over the same transform. The first growth is also over by the
  // shrink if buttonAppearTime is at most 1.2 s.
  co_await eng::WaitForSeconds(0.6f);
  eng::DOScale(btn, kRested, 0.4f);
  co_await eng::WaitForSeconds(0.8f);
  StartIdleLoop(btn);
}

void WinPanel::StartIdleLoop(eng::Transform& btn) {
  // The callbacks hold a Ref and look it up when they fire, so a pulse that outlives the button
  // does nothing.
  eng::Ref<eng::GameObject> obj = &btn.gameObject();
  // Each time the loop's grow completes, a short pulse back runs outside the loop.
  auto pulseBack = [obj] {
    eng::GameObject* go = obj.get();
    if (!go) return;
    eng::DOScale(go->transform(), eng::Vec3(1.f), 0.2f).OnComplete([obj] {
      if (eng::GameObject* g = obj.get()) eng::DOScale(g->transform(), kRested, 0.4f);
    });
  };
  eng::Tween turn = eng::DORotate(btn, kWobble, 1.f);
  EaseBy(turn, buttonCurve);
  sequence = eng::DOSequence();
  sequence.Append(eng::DOScale(btn, eng::Vec3(1.f), 0.4f).OnComplete(pulseBack))
      .Join(turn)
      .Append(eng::DOScale(btn, kRested, 0.5f))
      .SetLoops(-1, eng::LoopType::Restart);
}

void WinPanel::PopCoins() { eng::StartRoutine(this, PopCoinsCoroutine()); }

eng::Routine WinPanel::PopCoinsCoroutine() {
  SoundBoard::Play(Cue::Click);
  eng::Kill(sequence);
  if (collect) {
    // Killing the sequence does not reach the pulses that run outside it, so the button's own
    // tweens are killed too, before the turn back to upright starts.
    eng::KillTarget(*collect);
    eng::DORotate(*collect, eng::Vec3(0.f), 0.5f);
    if (auto* button = collect->gameObject().GetComponent<eng::Button>())
      button->interactable = false;
  }
  eng::Random& random = eng::Random::Global();
  int pairs = 0;
  LaunchCoinPair();
  co_await eng::WaitForSeconds(random.Range(kPairGapMin, kPairGapMax));
  // One pair is already in flight, so counting starts at 1: with kCoinPairs at 5, four more
  // follow. A random gap comes after each pair, the last included.
  for (++pairs; pairs < kCoinPairs; ++pairs) {
    LaunchCoinPair();
    co_await eng::WaitForSeconds(random.Range(kPairGapMin, kPairGapMax));
  }
  // Credited in one step while the last coins are still flying; the new balance shows once it
  // is on disk.
  RewardCollected.Raise();
  HoldUntilSaved(true);
  co_await eng::WaitForSeconds(kReloadWait);
  // The save is checked again just before the reload, this time leaving the balance text alone.
  HoldUntilSaved(false);
  if (eng::Engine* e = eng::Engine::Current()) e->ReloadActiveScene();
}

void WinPanel::HoldUntilSaved(bool showBalance) {
  eng::Engine* e = eng::Engine::Current();
  // With no save callback or no engine there is nothing to wait for, so the balance shows at once.
  if (!saved || !e) {
    if (showBalance) ShowBalance();
    return;
  }
  eng::Ref<WinPanel> self = this;
  const auto since = std::chrono::steady_clock::now();
  e->HoldUntil([self, since, showBalance] {
    WinPanel* p = self.get();
    // Returning true ends the hold, so a panel that is gone cannot keep it waiting forever.
    if (!p) return true;
    eng::GameObject* label = p->savingText.get();
    if (!p->saved()) {
      const std::chrono::duration<float> waited = std::chrono::steady_clock::now() - since;
      // The label appears only after kSavingLabelAfter seconds of real time, so a quick save does
      // not flash it.
      if (label && waited.count() >= kSavingLabelAfter && !label->activeSelf())
        label->SetActive(true);
      return false;
    }
    if (label && label->activeSelf()) label->SetActive(false);
    if (showBalance) p->ShowBalance();
    return true;
  });
}

void WinPanel::LaunchCoinPair() {
  if (!coinPrefab || !coinStart || !coinTarget) return;
  // The target is fixed at launch: moving the counter later does not redirect these coins.
  const eng::Vec3 target = coinTarget->position();
  const eng::Vec3 start = coinStart->position();
  LaunchCoin(start, target);
  // Both coins share a target and a flight time, so the lower one lands together with the first.
  LaunchCoin(start - eng::Vec3(0.f, kSecondCoinBelow, 0.f), target);
}

void WinPanel::LaunchCoin(eng::Vec3 at, eng::Vec3 target) {
  eng::GameObject* coin = scene().Instantiate(coinPrefab, at, eng::Identity(), &transform());
  if (!coin) return;
  eng::Ref<eng::GameObject> ref = coin;
  // Each coin destroys itself on landing; the Ref covers one that was removed during its flight.
  eng::DOMove(coin->transform(), target, kCoinFlightSeconds).OnComplete([ref] {
    SoundBoard::Play(Cue::Coin, 1.f, 0.6f);
    if (eng::GameObject* c = ref.get()) c->scene().Destroy(c);
  });
}

}  // namespace game
