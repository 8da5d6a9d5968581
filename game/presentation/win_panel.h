// WinPanel: the end-of-level panel, a view of the level's rules (LevelRun). Show() puts the coin
// balance on it; StartAnimation() lights the stars the rules gave the level (`starCount`), then
// brings in the collect button, which wobbles until pressed. PopCoins (the button's click action)
// sends 20 coins flying to the coin counter, raises RewardCollected (the scene wires it to the
// rules, which credit the reward to the progress record and save at once), shows the new
// balance and reloads the active scene. While the panel is active the S key replays Show and
// StartAnimation. UIManager::ShowWinPanel opens it. The rules and the progress record live in a
// layer above this one, so they are reached through the functions and the event the builder
// sets. Depends on platform/routine, platform/tween and platform/ui.
//
// The rating line under the stars is set to the words for the stars earned when they start.
//
// Nothing runs ahead of the disk: after the credit, the game is held (Engine::HoldUntil) until
// `saved` says the new balance is on disk, and only then does the balance show; the reload waits
// the same way. A wait longer than kSavingLabelAfter shows `savingText`.
//
// Scene data: every star slot has child 0, a burst image (its colour fades), and child 1, the
// star graphic; stars, bursts and the button start at zero scale.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/routine/routine.h"
#include "platform/tween/tween.h"

namespace eng {
class Text;
class Transform;
}  // namespace eng

namespace game {

class WinPanel : public eng::Component {
 public:
  // Scene values; the code never writes them.
  std::vector<eng::Transform*> stars;  // in the order they light up; at least three
  eng::Transform* collect = nullptr;   // the collect button (it carries an eng::Button)
  float starScaleTime = 0.4f;
  float betweenStarsTime = 0.3f;
  float buttonAppearTime = 0.4f;
  eng::AnimationCurve starCurve;    // ease of a star's grow (empty: the default ease)
  eng::AnimationCurve buttonCurve;  // ease of the button's wobble (empty: the default ease)
  eng::Template coinPrefab;
  eng::Transform* coinTarget = nullptr;
  eng::Transform* coinStart = nullptr;
  eng::Ref<eng::Text> coinsText;
  // The line under the stars and its words for one, two and three stars (index: stars - 1);
  // left as it is when either is missing.
  eng::Ref<eng::Text> ratingText;
  std::vector<std::string> ratingWords;
  // The collect button's idle loop, killed when collecting.
  eng::Sequence sequence;
  // Set by the scene builder: the stars the level earned (1 to 3; none: three), the coin balance
  // shown (none: the text is left alone), and the reward's credit.
  std::function<int()> starCount;
  std::function<int()> balance;
  eng::Event<> RewardCollected;
  // The stars the level earned, as StartAnimation starts showing them.
  eng::Event<int> Rated;
  // Whether every change to the progress is on disk (none: nothing is waited for), and the small
  // "Saving..." label shown while a wait runs long (inactive otherwise; may be missing).
  std::function<bool()> saved;
  eng::Ref<eng::GameObject> savingText;

  static constexpr int kCoinPairs = 10;
  static constexpr float kCoinFlightSeconds = 1.f;
  static constexpr float kPairGapMin = 0.1f;
  static constexpr float kPairGapMax = 0.14f;
  static constexpr float kSecondCoinBelow = 100.f;  // world units (pixels on the overlay)
  static constexpr float kReloadWait = 1.f;
  static constexpr float kSavingLabelAfter = 0.25f;  // wall seconds

  void Show();
  void StartAnimation();
  void PopCoins();

  void Update();

 private:
  eng::Routine ShowStars(int count);
  void ShowStar(eng::Transform& star);
  eng::Routine ButtonAppear(eng::Transform& btn);
  void StartIdleLoop(eng::Transform& btn);
  eng::Routine PopCoinsCoroutine();
  void LaunchCoinPair();
  void LaunchCoin(eng::Vec3 at, eng::Vec3 target);
  void ShowBalance();
  // Holds the game until `saved`, then runs `then` (if any); at once when there is no check.
  void HoldUntilSaved(bool showBalance);
};

}  // namespace game
