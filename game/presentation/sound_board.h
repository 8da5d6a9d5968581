// SoundBoard: the game's sounds and music. At start it synthesizes every clip in code (short
// envelopes, filtered noise, simple oscillators; no sound files), starts the music loop and
// applies the player's sound and music switches, kept in settings.txt as "sound" and "music"
// (1 on, 0 off; both on by default). The keyboard key M toggles both at once.
//
// Components play cues through the static calls, which do nothing when the running engine has no
// board (tests of single components, tools): SoundBoard::Play(Cue::Rip). Depends on audio
// (AudioSystem, synth), io (Settings, Input).
#pragma once

#include <array>

#include "platform/audio/audio_system.h"

namespace game {

enum class Cue : uint8_t {
  HairTick,  // a hair knocked off
  Bonk,      // the razor hits a hazard
  Hurt,      // the leg's cry on a hazard
  Chime,     // a positive reaction (pitched per reaction word)
  Oops,      // a negative reaction (pitched per reaction word)
  Splash,    // the razor enters a bucket
  Rip,       // the wax strip torn off
  Star,      // one win-panel star (pitched up star by star)
  Coin,      // a flying coin arrives at the counter
  Click,     // a button pressed
  Whoosh,    // a level starts
  Count
};

enum class LoopCue : uint8_t {
  Buzz,     // the pressed razor (louder and higher while it shaves cream)
  Rinse,    // the razor inside a bucket
  Squelch,  // the wax being spread
  Count
};

class SoundBoard : public eng::EngineSystem {
 public:
  static constexpr int kSampleRate = 22050;
  static constexpr float kMusicVolume = 0.2f;

  // Makes the clips on `audio` (whose output is open, or not: then everything stays silent),
  // reads the switches and starts the music.
  void Load(eng::AudioSystem& audio);
  bool loaded() const { return audio_ != nullptr; }

  bool soundOn() const { return soundOn_; }
  bool musicOn() const { return musicOn_; }
  // Switch and remember (settings.txt) at once.
  void SetSoundOn(bool on);
  void SetMusicOn(bool on);

  // The board of the running engine, or null.
  static SoundBoard* Current();
  static void Play(Cue cue, float pitch = 1.f, float volume = 1.f);
  // Plays a cue that repeats often (hair ticks) at one of five pitches in turn: a little variety
  // that draws nothing from the game's random numbers, so runs stay the same.
  static void PlayVaried(Cue cue, float volume = 1.f);
  static eng::AudioLoop StartLoop(LoopCue cue, float volume = 1.f, float pitch = 1.f);
  static void SetLoop(eng::AudioLoop loop, float volume, float pitch);
  static void StopLoop(eng::AudioLoop& loop);

  void Run(eng::Stage stage, float dt) override;  // the M key, after input latched
  int order() const override { return -900; }

 private:
  void Apply();

  eng::AudioSystem* audio_ = nullptr;
  std::array<eng::AudioClipId, static_cast<size_t>(Cue::Count)> cues_{};
  std::array<eng::AudioClipId, static_cast<size_t>(LoopCue::Count)> loops_{};
  eng::AudioClipId musicClip_ = 0;
  eng::AudioLoop music_;
  bool soundOn_ = true;
  bool musicOn_ = true;
  unsigned variation_ = 0;
};

}  // namespace game
