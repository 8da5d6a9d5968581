/*
 * Answers a level's events with a word that pops up, a sound pitched by that word and a change of
 * fog. The words come from random draws, except that a hazard's own word and warning are looked up
 * by kind. Negative reactions raise a flag that shuts out positive ones, and the end of a word's
 * tween sequence lowers it again; the warning message runs on its own tweens and leaves the flag
 * alone.
 */
#include "game/presentation/reactions_manager.h"

#include <cmath>

#include "game/presentation/fog_controller.h"
#include "game/presentation/sound_board.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/tween/tween.h"

namespace game {

eng::Transform* ReactionsManager::Pick(const std::vector<eng::Transform*>& from) {
  // An empty list returns before the draw, so it takes nothing from the shared random sequence.
  if (from.empty()) return nullptr;
  return from[static_cast<size_t>(eng::Random::Global().Range(0, static_cast<int>(from.size())))];
}

namespace {
// Each reaction word has its own pitch: a step of a whole tone per word of its list.
float WordPitch(const std::vector<eng::Transform*>& words, const eng::Transform* word) {
  // The first word plays at 1 and the fourth at 1.122462 cubed, about 1.41; negative reactions
  // pass the inverse, about 0.71, so their words step downward instead.
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) return std::pow(1.122462f, static_cast<float>(i));
  return 1.f;
}
}  // namespace

void ReactionsManager::PositiveReaction() {
  // Leaving here skips the random draw and the fog as well as the word and its sound.
  if (negativeOn) return;
  eng::Transform* word = Pick(positives);
  if (word) SoundBoard::Play(Cue::Chime, WordPitch(positives, word), 0.8f);
  Reaction(word);
  if (FogController* fog = fogController.get()) fog->SwitchToRainbow();
}

void ReactionsManager::NegativeReaction() {
  negativeOn = true;
  ++negativeCount;
  eng::Transform* word = Pick(negatives);
  if (word) SoundBoard::Play(Cue::Oops, 1.f / WordPitch(negatives, word), 0.8f);
  Reaction(word);
  if (FogController* fog = fogController.get()) fog->SwitchToSimple();
}

eng::Transform* ReactionsManager::ForKind(const std::vector<eng::Transform*>& list,
                                          HazardKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < list.size() ? list[i] : nullptr;
}

void ReactionsManager::NegativeReactionAndMessage() { HazardReaction(HazardKind::Bump); }

void ReactionsManager::HazardReaction(HazardKind kind) {
  negativeOn = true;
  ++negativeCount;
  eng::Transform* drawn = Pick(negatives);
  // The pitch follows the drawn word even when the hazard's own word is the one shown, since that
  // word need not be in the negative list.
  if (drawn) SoundBoard::Play(Cue::Oops, 1.f / WordPitch(negatives, drawn), 0.8f);
  eng::Transform* word = ForKind(hazardWords, kind);
  Reaction(word ? word : drawn);
  if (FogController* fog = fogController.get()) fog->SwitchToSimple();
  eng::Transform* warning = ForKind(hazardMessages, kind);
  MessagePop(warning ? warning : message);
}

void ReactionsManager::Reaction(eng::Transform* reaction) {
  if (!reaction) return;
  // The sequence can outlast this component, so its callback holds a handle and checks it before
  // touching the flag.
  eng::Ref<ReactionsManager> self(this);
  const eng::Vec3 one(1.f), zero(0.f);
  eng::DOSequence()
      .Append(
          eng::DOScale(*reaction, one, Tuning().ui.reactionGrowSeconds).SetEase(eng::Ease::OutBack))
      .Append(eng::DOScale(*reaction, one, Tuning().ui.reactionHoldSeconds))
      .Append(eng::DOScale(*reaction, zero, Tuning().ui.reactionShrinkSeconds)
                  .SetEase(eng::Ease::InBack))
      .OnComplete([self] {
        if (ReactionsManager* m = self.get()) m->negativeOn = false;
      });
}

// Three tweens, each started by the end of the one before, so a second message pop simply runs
// alongside the first.
void ReactionsManager::MessagePop(eng::Transform* m) {
  if (!m) return;
  eng::Ref<eng::GameObject> target(&m->gameObject());
  eng::DOScale(*m, eng::Vec3(1.f), Tuning().ui.reactionGrowSeconds)
      .SetEase(eng::Ease::OutBack)
      .OnComplete([target] {
        // The object may be gone by the time a stage ends, so each stage checks the handle before
        // it starts the next tween.
        if (!target) return;
        eng::DOScale(target->transform(), eng::Vec3(1.f), Tuning().ui.reactionHoldSeconds)
            .OnComplete([target] {
              if (!target) return;
              eng::DOScale(target->transform(), eng::Vec3(0.f), Tuning().ui.reactionShrinkSeconds)
                  .SetEase(eng::Ease::InBack);
            });
      });
}

}  // namespace game
