/*
 * Connects the parts of a level by adding handlers to their events and by handing the win panel
 * callbacks to read from. Control runs from a laid piece to the generator and the level's rules,
 * from the rules to the reactions and the camera shake, and from the final stage back to the
 * generator and on to the win panel. These functions run once while a scene is built, except
 * WirePiece, which WireGenerator also has called for pieces laid later. Handlers on one event run
 * in the order they were added, so the order of the Wire calls decides which effect comes first.
 */
#include "game/scenes/level_wiring.h"

#include "game/final/leg_final.h"
#include "game/level/bucket_trigger.h"
#include "game/level/collection_store.h"
#include "game/level/final_stage_trigger.h"
#include "game/level/level_generator.h"
#include "game/level/level_run.h"
#include "game/level/razor_catalogue.h"
#include "game/level/razor_shop.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/presentation/feel.h"
#include "game/presentation/progress_bar.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/screen_shake.h"
#include "game/presentation/settings_panel.h"
#include "game/presentation/sound_toggle.h"
#include "game/presentation/ui_line.h"
#include "game/presentation/unlock_bar.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/final_stage.h"
#include "game/scenes/progress_ui.h"
#include "game/scenes/razor_template.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/leg.h"
#include "game/shaving/obstacle.h"
#include "game/shaving/razor.h"
#include "game/shaving/razor_paint.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// Adds `target->member` to `event` through a handle: a target destroyed before the event is raised
// is skipped, never called. Keyed by the target, so RemoveAll(target) drops it.
template <class T, class... Args>
void Listen(eng::Event<Args...>& event, T* target, void (T::*member)(Args...)) {
  // Args is deduced from both the event and the member, so their parameter lists must match
  // exactly. A handler that adds, drops or converts an argument needs its own lambda, as the
  // hazards do below. The raw target serves only as the key.
  event.Add(target, [ref = eng::Ref<T>(target), member](Args... args) {
    if (T* t = ref.get()) (t->*member)(args...);
  });
}

}  // namespace

// The links are resolved to plain pointers for the length of this call only; the handlers added
// here take fresh handles, because the piece may outlive what it reports to.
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
    // Buckets report to the same method as legs, so passing one counts as passing a piece.
    for (BucketTrigger* b : buckets) Listen(b->Passed, generator, &LevelGenerator::PiecePassed);
  }
  std::vector<CreamManager*> fields;
  piece.GetComponentsInChildren<CreamManager>(fields, true);
  for (CreamManager* cm : fields) {
    cm->razor = links.razor;
    // Either the run or the reactions, not both: the run's own Positive and Negative events reach
    // the reactions through WireLevelRun, so connecting both here could show one judgement twice.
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
    // Hit carries no arguments, so the kind is copied now and travels in the handler. A kind set
    // on the hazard after wiring is not noticed.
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

// Call this before the generator lays its first piece, since pieces laid earlier are not
// revisited.
void WireGenerator(LevelGenerator& generator, Razor* razor, ReactionsManager* reactions,
                   LevelRun* run) {
  generator.razor = razor;
  const PieceLinks links{&generator, razor, reactions, run};
  // The links are copied into the handler because the local is gone by the time a piece is laid.
  // They are handles, so a razor or run destroyed meanwhile reads as missing for later pieces.
  generator.PieceLaid.Add(&generator, [links](eng::GameObject* piece) {
    if (piece) WirePiece(*piece, links);
  });
}

// The ending is a chain: the razor enters the trigger, the generator dresses the final leg and
// starts it when the camera arrives, and Won goes back to the generator. Finished goes to the main
// screen separately, so it is wired even without a generator.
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

// HazardHurt also gets a handler in WireFeel; the level scene calls that first, so the shake comes
// before the reaction.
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
  // The panel asks through callbacks, so the stars are those the run gives at that moment, not at
  // wiring.
  panel.starCount = [ref] {
    const LevelRun* r = ref.get();
    return r ? r->Stars() : 3;
  };
  // Read once, here: run->progress must be set before this call, and the record must outlive the
  // panel's use of it. A null record shows a balance of 0.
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

void WireShop(RazorShop& shop, UIManager& ui, RazorPaint* paint) {
  if (paint)
    shop.SkinWorn.Add(paint, [ref = eng::Ref<RazorPaint>(paint)](int index) {
      const auto& looks = RazorLooks();
      RazorPaint* p = ref.get();
      // An index outside the looks leaves the paint as it is; with 4 looks, -1 and 4 are both
      // ignored.
      if (p && index >= 0 && static_cast<size_t>(index) < looks.size())
        p->Apply(looks[static_cast<size_t>(index)]);
    });
  // The start screen's balance, behind the open shop, follows a purchase at once.
  shop.Bought.Add(&ui, [ref = eng::Ref<UIManager>(&ui)](int) {
    if (UIManager* u = ref.get()) u->ShowBalance();
  });
  Listen(shop.Closed, &ui, &UIManager::ShowBalance);
  Listen(ui.PlayStarted, &shop, &RazorShop::HideOpenButton);
}

}  // namespace game

namespace game {

void WireLevelBar(const LevelBar& bar, LevelGenerator& generator, UIManager& ui) {
  if (!bar.bar || !bar.root) return;
  // The fill is the share of pieces passed: 3 of 12 gives 0.25. A total of 0 gives an empty bar
  // instead of a division by zero.
  generator.Progressed.Add(bar.bar, [ref = eng::Ref<ProgressBar>(bar.bar)](int passed, int total) {
    if (ProgressBar* b = ref.get())
      b->Fill(total > 0 ? static_cast<float>(passed) / static_cast<float>(total) : 0.f, 0.35f);
  });
  ui.PlayStarted.Add(
      bar.root, [ref = eng::Ref<eng::GameObject>(bar.root), level = eng::Ref<eng::Text>(bar.level),
                 next = eng::Ref<eng::Text>(bar.next)] {
        // The day is read at the tap, not at wiring, from the progress in use. On day 7 the labels
        // read 7 and 8, and they are set before the bar is switched on.
        const int day = SaveData::data().currentDay;
        if (eng::Text* t = level.get()) t->text = std::to_string(day);
        if (eng::Text* t = next.get()) t->text = std::to_string(day + 1);
        if (eng::GameObject* go = ref.get()) go->SetActive(true);
      });
  // The course is done once the camera has turned onto the final piece: the bar goes, and the
  // win panel's balance takes its corner.
  generator.CameraOnFinalPiece.Add(bar.root, [ref = eng::Ref<eng::GameObject>(bar.root)] {
    if (eng::GameObject* go = ref.get()) go->SetActive(false);
  });
}

// The store is captured by reference and must outlive the panel; the bar and the panel are held by
// handle.
void WireUnlockBar(WinPanel& panel, UnlockBar& unlock, CollectionStore& store) {
  panel.Rated.Add(&unlock, [&store, ref = eng::Ref<UnlockBar>(&unlock),
                            self = eng::Ref<WinPanel>(&panel)](int stars) {
    // The day was completed as the level was won: the level just played is the one before.
    const CollectionStore::Unlock u = store.AddStars(stars, SaveData::data().currentDay - 1);
    // Checked only after AddStars, so the stars are credited even if the bar or the panel is gone.
    UnlockBar* bar = ref.get();
    WinPanel* p = self.get();
    if (!u.counted || !bar || !p) return;
    UnlockBar::Fill fill;
    fill.before = u.starsBefore;
    fill.after = u.starsAfter;
    fill.goal = u.goal;
    fill.full = u.full;
    // Skin 0 is a valid reward, hence the test for 0 or more. A skin takes the caption over coins,
    // and with neither the caption keeps its default.
    if (u.skin >= 0)
      fill.reward =
          "NEW RAZOR: " + std::string(RazorCatalogue::Skins()[static_cast<size_t>(u.skin)].name);
    else if (u.coins > 0)
      fill.reward = "+" + std::to_string(u.coins) + " COINS";
    // Read after AddStars, so these describe the record with this level's stars already added.
    fill.next = store.record().unlockStars;
    fill.nextGoal = RazorCatalogue::UnlockGoal(store.record().unlocksGiven);
    // The delay grows with the stars: at 0.4 between stars and 0.3 to scale one, three stars give
    // 3 * 0.4 + 0.3 = 1.5.
    fill.delay = static_cast<float>(stars) * p->betweenStarsTime + p->starScaleTime;
    bar->Play(std::move(fill));
    if (u.coins > 0) p->Show();  // the gift is in the balance already
  });
}

}  // namespace game

namespace game {

void WireFeel(LevelRun& run, const FinalStage& stage, RazorShop& shop, SettingsPanel& settings,
              UIManager& ui, ScreenShake* shake) {
  // The handle may be empty when there is no shake; the buzz still happens.
  eng::Ref<ScreenShake> camera = shake;
  run.HazardHurt.Add(&run, [camera](HazardKind) {
    if (ScreenShake* s = camera.get()) s->Shake();
    Feel::Vibrate(Feel::kHazardBuzz);
  });
  if (LegFinal* f = stage.legFinal)
    f->Won.Add(f, [camera] {
      if (ScreenShake* s = camera.get()) s->Shake();
      Feel::Vibrate(Feel::kPeelBuzz);
    });
  shop.Bought.Add(&shop, [](int) { Feel::Vibrate(Feel::kPurchaseBuzz); });
  Listen(ui.PlayStarted, &settings, &SettingsPanel::HideOpenButton);
}

}  // namespace game
