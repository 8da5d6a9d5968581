// LevelRun: the rules of one level in one place. It hears what happens on the course (a leg
// shaved well or poorly, a hazard touched), counts the negative reactions, rates the level in one
// to three stars by them ("rules.*" tuning thresholds), knows the reward of the win panel's
// collect and credits it to the progress it was handed (saved at once). What it decides goes out
// as events to its views: the reactions pop-up (Positive, Negative, HazardHurt) and, through the
// functions the scene builder gives it, the win panel (Stars, CollectReward).
// Depends on SaveData / PlayerProgress and the tuning.
#pragma once

#include "game/level/save_data.h"
#include "game/tuning/hazard_kind.h"
#include "platform/core/component.h"
#include "platform/core/event.h"

namespace game {

class LevelRun : public eng::Component {
 public:
  // The progress the reward goes to; the builder hands over the app's. Not owned.
  PlayerProgress* progress = &SaveData::Progress();
  int negativeCount = 0;  // negative reactions in this level
  int positiveCount = 0;  // legs shaved well in this level

  eng::Event<> Positive;              // a leg was shaved well
  eng::Event<> Negative;              // a leg was shaved poorly
  eng::Event<HazardKind> HazardHurt;  // the razor touched a hazard of this kind
  eng::Event<int> RewardCredited;     // coins added to the progress by the collect

  void LegShavedWell();
  void LegShavedPoorly();
  void HazardHit(HazardKind kind);

  // Stars for `negatives` negative reactions: three up to rules.threeStarsUpTo, two up to
  // rules.twoStarsUpTo, else one.
  static int StarsFor(int negatives);
  int Stars() const { return StarsFor(negativeCount); }
  // Coins the collect of a won level pays (rules.rewardCoins), whatever the stars.
  static int Reward();
  // The win panel's collect: the reward goes to the progress (saved at once).
  void CollectReward();
};

}  // namespace game
