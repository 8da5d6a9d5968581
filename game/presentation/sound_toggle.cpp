/*
 * Awake makes an on picture and an off picture once, Toggle only asks the board to flip a switch,
 * and Update reads the board back each frame to choose the picture. The music flag decides which
 * pair and which switch are used, so it has to be set before Awake runs.
 */
#include "game/presentation/sound_toggle.h"

#include "game/presentation/sound_board.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/sprites.h"

namespace game {

namespace {
constexpr int kIconPixels = 96;
}

void SoundToggle::Awake() {
  onIcon_ = music ? eng::Sprites::MusicNote(kIconPixels) : eng::Sprites::Speaker(kIconPixels);
  offIcon_ =
      music ? eng::Sprites::MusicNote(kIconPixels, true) : eng::Sprites::Speaker(kIconPixels, true);
}

bool SoundToggle::on() const {
  const SoundBoard* b = SoundBoard::Current();
  if (!b) return true;
  return music ? b->musicOn() : b->soundOn();
}

void SoundToggle::Toggle() {
  SoundBoard* b = SoundBoard::Current();
  if (!b) return;
  if (music)
    b->SetMusicOn(!b->musicOn());
  else
    b->SetSoundOn(!b->soundOn());
  SoundBoard::Play(Cue::Click);  // silent when the sounds were just switched off
}

void SoundToggle::Hide() {
  if (auto* b = GetComponent<eng::Button>()) b->interactable = false;
  eng::DOScale(transform(), eng::Vec3(0.f), 0.5f);
}

void SoundToggle::Update() {
  eng::Image* i = icon.get();
  if (!i) return;
  // Both pictures are kept for the toggle's life, so comparing pointers is enough to see that the
  // icon is out of date.
  const std::shared_ptr<eng::Texture2D>& want = on() ? onIcon_ : offIcon_;
  if (i->sprite != want) i->sprite = want;
}

}  // namespace game
