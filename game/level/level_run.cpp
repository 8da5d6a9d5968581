/*
 * Turns what happens on the course into counters and events; the stars are worked out from the
 * negative counter when asked, not stored.
 */
#include "game/level/level_run.h"

#include "game/tuning/tuning.h"

namespace game {

void LevelRun::LegShavedWell() {
  ++positiveCount;
  Positive.Raise();
}

void LevelRun::LegShavedPoorly() {
  ++negativeCount;
  Negative.Raise();
}

// Weighs on the stars like a poorly shaved leg, but listeners of Negative do not hear it.
void LevelRun::HazardHit(HazardKind kind) {
  ++negativeCount;
  HazardHurt.Raise(kind);
}

int LevelRun::StarsFor(int negatives) {
  const TuningValues::Rules& rules = Tuning().rules;
  if (negatives <= rules.threeStarsUpTo) return 3;
  if (negatives <= rules.twoStarsUpTo) return 2;
  return 1;
}

int LevelRun::Reward() { return Tuning().rules.rewardCoins; }

void LevelRun::CollectReward() {
  const int coins = Reward();
  if (progress) progress->data.AddCoins(coins);
  RewardCredited.Raise(coins);
}

}  // namespace game
