// ReactionsManager: the pop-up feedback of a level. A positive pop-up when a leg was shaved well,
// a negative one when it was not or when the razor touched a hazard (then with the warning message
// too), the count of negative reactions that the win panel turns into stars, and the fog switch
// that goes with each reaction. The scene builder wires the pieces' judgements and hazards to it.
// Depends on platform/tween and FogController.
#pragma once

#include <vector>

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
  eng::Ref<FogController> fogController;  // set by the scene builder
  // True from the start of a negative reaction until any reaction's pop ends; positive reactions
  // are ignored meanwhile.
  bool negativeOn = false;
  int negativeCount = 0;  // negative reactions in this level

  void PositiveReaction();
  void NegativeReaction();
  void NegativeReactionAndMessage();

 private:
  void Reaction(eng::Transform* reaction);
  void MessagePop();
  static eng::Transform* Pick(const std::vector<eng::Transform*>& from);
};

}  // namespace game
