#include "game/scenes/level_wiring.h"

#include "game/final/leg_final.h"
#include "game/level/bucket_trigger.h"
#include "game/level/final_stage_trigger.h"
#include "game/level/level_generator.h"
#include "game/level/level_run.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/sound_toggle.h"
#include "game/presentation/ui_line.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/final_stage.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/leg.h"
#include "game/shaving/obstacle.h"
#include "game/shaving/razor.h"
#include "platform/core/game_object.h"

namespace game {

namespace {

// Adds `target->member` to `event` through a handle: a target destroyed before the event is raised
// is skipped, never called. Keyed by the target, so RemoveAll(target) drops it.
template <class T, class... Args>
void Listen(eng::Event<Args...>& event, T* target, void (T::*member)(Args...)) {
  event.Add(target, [ref = eng::Ref<T>(target), member](Args... args) {
    if (T* t = ref.get()) (t->*member)(args...);
  });
}

}  // namespace

void WirePiece(eng::GameObject& piece, const PieceLinks& links) {
  LevelGenerator* generator = links.generator.get();
  ReactionsManager* reactions = links.reactions.get();
  LevelRun* run = links.run.get();
  // Inactive parts too: one switched on later must still be heard.
  std::vector<Leg*> legs;
  piece.GetComponentsInChildren<Leg>(legs, true);
  std::vector<BucketTrigger*> buckets;
  piece.GetComponentsInChildren<BucketTrigger>(buckets, true);
  if (generator) {
    for (Leg* leg : legs) Listen(leg->Passed, generator, &LevelGenerator::PiecePassed);
    for (BucketTrigger* b : buckets) Listen(b->Passed, generator, &LevelGenerator::PiecePassed);
  }
  std::vector<CreamManager*> fields;
  piece.GetComponentsInChildren<CreamManager>(fields, true);
  for (CreamManager* cm : fields) {
    cm->razor = links.razor;
    if (run) {
      Listen(cm->ShavedWell, run, &LevelRun::LegShavedWell);
      Listen(cm->ShavedPoorly, run, &LevelRun::LegShavedPoorly);
    } else if (reactions) {
      Listen(cm->ShavedWell, reactions, &ReactionsManager::PositiveReaction);
      Listen(cm->ShavedPoorly, reactions, &ReactionsManager::NegativeReaction);
    }
  }
  if (!run && !reactions) return;
  std::vector<Obstacle*> hazards;
  piece.GetComponentsInChildren<Obstacle>(hazards, true);
  for (Obstacle* o : hazards) {
    const HazardKind kind = o->kind;
    if (run) {
      o->Hit.Add(run, [ref = eng::Ref<LevelRun>(run), kind] {
        if (LevelRun* r = ref.get()) r->HazardHit(kind);
      });
    } else {
      o->Hit.Add(reactions, [ref = eng::Ref<ReactionsManager>(reactions), kind] {
        if (ReactionsManager* r = ref.get()) r->HazardReaction(kind);
      });
    }
  }
}

void WireGenerator(LevelGenerator& generator, Razor* razor, ReactionsManager* reactions,
                   LevelRun* run) {
  generator.razor = razor;
  const PieceLinks links{&generator, razor, reactions, run};
  generator.PieceLaid.Add(&generator, [links](eng::GameObject* piece) {
    if (piece) WirePiece(*piece, links);
  });
}

void WireFinalStage(const FinalStage& stage, LevelGenerator* generator, UIManager* ui) {
  LegFinal* f = stage.legFinal;
  if (generator) {
    if (stage.trigger) Listen(stage.trigger->RazorEntered, generator, &LevelGenerator::StartEnding);
    if (f) {
      Listen(generator->FinalPieceDressed, f, &LegFinal::SetMaterials);
      Listen(generator->CameraOnFinalPiece, f, &LegFinal::StartAnimation);
      Listen(f->Won, generator, &LevelGenerator::WinLevel);
    }
  }
  if (f && ui) Listen(f->Finished, ui, &UIManager::ShowWinPanel);
}

void WireLevelRun(LevelRun& run, ReactionsManager* reactions) {
  if (!reactions) return;
  Listen(run.Positive, reactions, &ReactionsManager::PositiveReaction);
  Listen(run.Negative, reactions, &ReactionsManager::NegativeReaction);
  Listen(run.HazardHurt, reactions, &ReactionsManager::HazardReaction);
}

void WireWinPanel(WinPanel& panel, LevelRun* run) {
  if (!run) {
    panel.starCount = [] { return 3; };
    panel.balance = [] { return SaveData::data().coins; };
    panel.saved = [] { return SaveData::IsDurable(); };
    return;
  }
  eng::Ref<LevelRun> ref(run);
  panel.starCount = [ref] {
    const LevelRun* r = ref.get();
    return r ? r->Stars() : 3;
  };
  PlayerProgress* progress = run->progress;
  panel.balance = [progress] { return progress ? progress->data.coins : 0; };
  Listen(panel.RewardCollected, run, &LevelRun::CollectReward);
  panel.saved = [] { return SaveData::IsDurable(); };
}

void WireMainScreen(UIManager& ui, Razor* razor, const std::vector<UILine*>& lines,
                    const std::vector<SoundToggle*>& toggles) {
  ui.razor = razor;
  for (UILine* line : lines) Listen(ui.PlayStarted, line, &UILine::Close);
  for (SoundToggle* t : toggles) Listen(ui.PlayStarted, t, &SoundToggle::Hide);
}

}  // namespace game
