// Who tells whom in a level. The components never search the scene for one another: the scene
// builders connect them here, so each of these lines answers a "who hears of this" question.
//
//   leg / bucket Passed               -> LevelGenerator::PiecePassed (the next piece is laid)
//   cream field ShavedWell / Poorly   -> LevelRun::LegShavedWell / LegShavedPoorly
//   hazard Hit                        -> LevelRun::HazardHit (with the hazard's kind)
//   LevelRun Positive / Negative      -> ReactionsManager positive / negative reaction
//   LevelRun HazardHurt               -> ReactionsManager::HazardReaction
//   (a scene without a LevelRun wires the fields and hazards to its ReactionsManager directly)
//   cream field razor                 =  the level's razor (its RazorDown / RazorUp)
//   FinalStageTrigger RazorEntered    -> LevelGenerator::StartEnding
//   LevelGenerator FinalPieceDressed  -> LegFinal::SetMaterials
//   LevelGenerator CameraOnFinalPiece -> LegFinal::StartAnimation
//   LegFinal Won                      -> LevelGenerator::WinLevel (saved, reported, confetti)
//   LegFinal Finished                 -> UIManager::ShowWinPanel
//   WinPanel starCount                =  LevelRun::Stars
//   WinPanel RewardCollected, balance -> LevelRun::CollectReward, the progress record
//   WinPanel saved                    =  SaveData::IsDurable (the new balance shows once on disk)
//   RazorShop SkinWorn                -> RazorPaint::Apply (the skin's look)
//   RazorShop Closed                  -> UIManager::ShowBalance
//   UIManager PlayStarted             -> RazorShop::HideOpenButton, the level bar shown
//   LevelGenerator Progressed         -> the level bar's ProgressBar::Fill
//   LevelGenerator CameraOnFinalPiece -> the level bar hidden
//   WinPanel Rated                    -> CollectionStore::AddStars, then UnlockBar::Play
//   LevelRun HazardHurt, LegFinal Won -> ScreenShake::Shake and a buzz (Feel::Vibrate)
//   RazorShop Bought                  -> a buzz
//   UIManager PlayStarted             -> SettingsPanel::HideOpenButton
//
// Pieces the generator lays at run time are wired as they are laid (LevelGenerator::PieceLaid).
// Handlers run in the order they are added; each event here has one, except UIManager's
// PlayStarted, which closes the bars before it hides the sound switches. Every handler holds its
// target by handle: one destroyed before the event is raised is skipped.
#pragma once

#include <vector>

#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace game {

struct FinalStage;
class CollectionStore;
class LevelGenerator;
class LevelRun;
class PlayerProgress;
class ProgressBar;
class UnlockBar;
struct LevelBar;
class RazorPaint;
class RazorShop;
class ScreenShake;
class SettingsPanel;
class Razor;
class ReactionsManager;
class SoundToggle;
class UILine;
class UIManager;
class WinPanel;

// What a leg or bucket piece talks to; any of them may be missing (a scene without a generator
// lays its pieces itself, and nothing hears they were passed). With a `run` the judgements and
// hazards go to the level's rules; without one, straight to `reactions`.
struct PieceLinks {
  eng::Ref<LevelGenerator> generator;
  eng::Ref<Razor> razor;
  eng::Ref<ReactionsManager> reactions;
  eng::Ref<LevelRun> run{};
};

// Wires every leg, cream field, hazard and bucket trigger in the piece's hierarchy.
void WirePiece(eng::GameObject& piece, const PieceLinks& links);

// The generator gets the razor, and every piece it lays is wired with these links.
void WireGenerator(LevelGenerator& generator, Razor* razor, ReactionsManager* reactions,
                   LevelRun* run = nullptr);

// The level's rules tell `reactions` (may be null) what to show.
void WireLevelRun(LevelRun& run, ReactionsManager* reactions);

// The final stage of a level: its trigger starts the generator's ending, the generator dresses
// and starts it, its win goes to the generator and its end opens the main screen's win panel.
// Either the generator or the main screen may be missing (a scene of the final stage alone).
void WireFinalStage(const FinalStage& stage, LevelGenerator* generator, UIManager* ui);

// The win panel shows the stars `run` rates the level with and the balance of `run`'s progress,
// and its collect credits `run`'s reward. Without a run: three stars, the balance of the progress
// in use, and nothing is credited.
void WireWinPanel(WinPanel& panel, LevelRun* run);

// The main screen: a tap to play closes `lines`, then hides `toggles`, and switches the razor on.
void WireMainScreen(UIManager& ui, Razor* razor, const std::vector<UILine*>& lines,
                    const std::vector<SoundToggle*>& toggles);

// The shop: a skin worn repaints the razor (`paint` may be null), closing it refreshes the main
// screen's balance, and a tap to play takes its button away.
void WireShop(RazorShop& shop, UIManager& ui, RazorPaint* paint);

// The feel of the level: a hazard hit and the peel shake the camera (`shake` may be null) and
// buzz, a purchase buzzes, and the settings' button goes with the start screen.
void WireFeel(LevelRun& run, const FinalStage& stage, RazorShop& shop, SettingsPanel& settings,
              UIManager& ui, ScreenShake* shake);

// The level bar: shown at the tap to play, filled as the generator's pieces are passed, gone
// once the camera is on the final piece.
void WireLevelBar(const LevelBar& bar, LevelGenerator& generator, UIManager& ui);

// The win panel's stars go on the collection's unlock bar, which the panel's UnlockBar plays
// (only when they counted: never before the shop's first day).
void WireUnlockBar(WinPanel& panel, UnlockBar& unlock, CollectionStore& store);

}  // namespace game
