/*
 * Shows the sound, music, haptics and motion switches as rows and flips them. The panel keeps no
 * copy of their values: each is read from the sound board or Feel when needed, and the rows are
 * redrawn from there after opening and after every flip.
 */
#include "game/presentation/settings_panel.h"

#include "game/presentation/feel.h"
#include "game/presentation/sound_board.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

bool SettingsPanel::On(Switch what) {
  const SoundBoard* board = SoundBoard::Current();
  switch (what) {
    case Switch::Sound:
      return !board || board->soundOn();
    case Switch::Music:
      return !board || board->musicOn();
    case Switch::Haptics:
      return Feel::Haptics();
    case Switch::ReducedMotion:
      // The stored switch alone, without the platform's wish, because that is all a flip can
      // change.
      return Feel::ReducedMotionSetting();
  }
  return false;
}

bool SettingsPanel::IsOpen() const {
  const eng::GameObject* p = panel.get();
  return p && p->activeSelf();
}

void SettingsPanel::Open() {
  SoundBoard::Play(Cue::Click);
  if (eng::GameObject* p = panel.get()) p->SetActive(true);
  Refresh();
}

void SettingsPanel::Close() {
  SoundBoard::Play(Cue::Click);
  if (eng::GameObject* p = panel.get()) p->SetActive(false);
}

// Unlike Close, this makes no click and takes the opening button away too.
void SettingsPanel::HideOpenButton() {
  if (eng::Button* b = openButton.get()) b->gameObject().SetActive(false);
  if (eng::GameObject* p = panel.get()) p->SetActive(false);
}

void SettingsPanel::Flip(int row) {
  if (row < 0 || static_cast<size_t>(row) >= rows.size() || !IsOpen()) return;
  const Switch what = rows[static_cast<size_t>(row)].what;
  // Without a sound board, Sound and Music read as on and a flip stores nothing, so the refresh
  // shows ON again.
  const bool on = !On(what);
  SoundBoard* board = SoundBoard::Current();
  switch (what) {
    case Switch::Sound:
      if (board) board->SetSoundOn(on);
      break;
    case Switch::Music:
      if (board) board->SetMusicOn(on);
      break;
    case Switch::Haptics:
      Feel::SetHaptics(on);
      // This must follow the store, as Vibrate stays silent while haptics read as off.
      if (on) Feel::Vibrate(Feel::kPurchaseBuzz);  // a taste of it
      break;
    case Switch::ReducedMotion:
      Feel::SetReducedMotion(on);
      break;
  }
  SoundBoard::Play(Cue::Click);
  Refresh();
}

void SettingsPanel::Refresh() {
  for (const Row& r : rows) {
    const bool on = On(r.what);
    if (eng::Text* t = r.state.get()) t->text = on ? "ON" : "OFF";
    if (eng::Image* p = r.pill.get()) p->color = on ? onColor : offColor;
  }
}

}  // namespace game
