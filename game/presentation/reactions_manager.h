// ReactionsManager: the pop-up feedback of a level, a view of the level's rules (LevelRun). A
// positive pop-up when a leg was shaved well, a negative one when it was not, and when the razor
// touched a hazard the hazard's own word (BUMP!, PLASTER!, ...) with its warning message; the fog
// switch that goes with each reaction. negativeCount counts the negative pop-ups it was asked
// for (the level's rating is LevelRun's). The scene builder wires it to the level's rules, or, in
// scenes without rules, to the pieces' judgements and hazards. Depends on platform/tween,
// FogController and the hazard kinds.
#pragma once

#include <vector>

#include "game/tuning/hazard_kind.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace game {

class FogController;

class ReactionsManager : public eng::Component {
 public:
  // The pop-up objects; they start at zero scale and each pop grows them from whatever scale they
  // have. Each list must hold at least one object (an empty one shows nothing).
  std::vector<eng::Transform*> positives;
  std::vector<eng::Transform*> negatives;
  eng::Transform* message = nullptr;
  // Per hazard kind (index: the kind's number): the word popped instead of a negative word and
  // the warning popped instead of `message`; null or missing entries fall back to those.
  std::vector<eng::Transform*> hazardWords;
  std::vector<eng::Transform*> hazardMessages;
  eng::Ref<FogController> fogController;  // set by the scene builder
  // True from the start of a negative reaction until any reaction's pop ends; positive reactions
  // are ignored meanwhile.
  bool negativeOn = false;
  int negativeCount = 0;  // negative reactions in this level

  void PositiveReaction();
  void NegativeReaction();
  // A bump's reaction: HazardReaction(HazardKind::Bump).
  void NegativeReactionAndMessage();
  // Counts a negative reaction, pops the hazard's word and warning and switches the fog to
  // simple. A negative word is drawn all the same, so the random draws stay those of a bump.
  void HazardReaction(HazardKind kind);

 private:
  void Reaction(eng::Transform* reaction);
  void MessagePop(eng::Transform* m);
  static eng::Transform* Pick(const std::vector<eng::Transform*>& from);
  static eng::Transform* ForKind(const std::vector<eng::Transform*>& list, HazardKind kind);
};

}  // namespace game
