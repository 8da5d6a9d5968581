/*
 * Drives the level's main screen through references that may be unset: each is checked before use,
 * so a scene without a label, icon or panel just skips that step. The labels are written only in
 * OnEnable and ShowBalance, so a coin change made in between stays unseen until one of them runs.
 */
#include "game/level/ui_manager.h"

#include <string>

#include "game/level/save_data.h"
#include "game/presentation/pulsate.h"
#include "game/presentation/sound_board.h"
#include "game/presentation/win_panel.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

UIManager::UIManager() : progress(&SaveData::Progress()) {}

void UIManager::ShowBalance() {
  // A null progress falls back to SaveData's own record, so the label still gets a number.
  const PlayerData& data = progress ? progress->data : SaveData::data();
  if (eng::Text* t = coinsText.get()) t->text = std::to_string(data.coins);
}

void UIManager::OnEnable() {
  const PlayerData& data = progress ? progress->data : SaveData::data();
  if (eng::Text* t = coinsText.get()) t->text = std::to_string(data.coins);
  if (eng::Text* t = levelText.get()) t->text = "LEVEL " + std::to_string(data.currentDay);
}

void UIManager::PlayGame() {
  SoundBoard::Play(Cue::Click);
  SoundBoard::Play(Cue::Whoosh, 1.f, 0.8f);
  // Raised before the button is disabled and the razor switched on, so listeners must not rely on
  // either.
  PlayStarted.Raise();
  eng::Button* btn = tapToPlayBtn.get();
  if (btn) {
    if (Pulsate* p = btn->GetComponent<Pulsate>()) p->Stop();
    btn->interactable = false;  // later taps do nothing
    eng::DOScale(btn->transform(), eng::Vec3(0.f), Tuning().ui.startShrinkSeconds);
  }
  if (eng::Text* t = levelText.get())
    eng::DOScale(t->transform(), eng::Vec3(0.f), Tuning().ui.startShrinkSeconds);
  if (coinsImage) eng::DOScale(*coinsImage, eng::Vec3(0.f), Tuning().ui.startShrinkSeconds);
  if (eng::Text* t = coinsText.get())
    eng::DOScale(t->transform(), eng::Vec3(0.f), Tuning().ui.startShrinkSeconds);
  // Does not wait for the shrink tweens started above to finish.
  if (Razor* r = razor.get()) r->SetActive(true);
}

void UIManager::ShowWinPanel() {
  WinPanel* panel = winPanel.get();
  if (!panel) return;
  panel->gameObject().SetActive(true);
  panel->Show();
  panel->StartAnimation();
}

}  // namespace game
