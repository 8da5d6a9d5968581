#include "game/presentation/sound_board.h"

#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/io/input.h"
#include "platform/io/settings.h"

namespace game {

namespace {

using eng::synth::Buffer;
using eng::synth::Envelope;
using eng::synth::Noise;
using eng::synth::Tone;
using eng::synth::Wave;

constexpr int kRate = SoundBoard::kSampleRate;
constexpr const char* kSoundKey = "sound";
constexpr const char* kMusicKey = "music";

Buffer HairTick() {  // a tiny bright pluck
  Buffer b(kRate, 0.06f);
  Tone(b, 0.f, 0.06f, 2600.f, 1700.f, 0.5f, Wave::Sine, {0.001f, 0.012f, 0.01f});
  Noise(b, 0.f, 0.02f, 3000.f, 0.f, 0.f, 0.15f, {0.f, 0.005f, 0.005f}, 11);
  return b;
}

Buffer Bonk() {  // a falling low thump with a dull knock on top
  Buffer b(kRate, 0.3f);
  Tone(b, 0.f, 0.3f, 190.f, 65.f, 0.9f, Wave::Sine, {0.002f, 0.09f, 0.05f});
  Noise(b, 0.f, 0.06f, 0.f, 700.f, 300.f, 0.5f, {0.001f, 0.02f, 0.01f}, 12);
  return b;
}

Buffer Hurt() {  // a short "ow": a square voice gliding down
  Buffer b(kRate, 0.38f);
  Tone(b, 0.f, 0.38f, 420.f, 260.f, 0.3f, Wave::Square, {0.02f, 0.2f, 0.08f});
  Tone(b, 0.f, 0.38f, 840.f, 520.f, 0.12f, Wave::Sine, {0.02f, 0.15f, 0.08f});
  return b;
}

Buffer Chime() {  // a bell: root, fifth and octave, ringing out
  Buffer b(kRate, 0.7f);
  const Envelope ring{0.003f, 0.22f, 0.1f};
  Tone(b, 0.f, 0.7f, 784.f, 784.f, 0.5f, Wave::Sine, ring);
  Tone(b, 0.f, 0.7f, 1176.f, 1176.f, 0.25f, Wave::Sine, ring);
  Tone(b, 0.06f, 0.64f, 1568.f, 1568.f, 0.3f, Wave::Sine, ring);
  return b;
}

Buffer Oops() {  // two soft notes stepping down a third
  Buffer b(kRate, 0.5f);
  Tone(b, 0.f, 0.2f, 392.f, 392.f, 0.45f, Wave::Triangle, {0.01f, 0.f, 0.05f});
  Tone(b, 0.18f, 0.32f, 311.f, 290.f, 0.45f, Wave::Triangle, {0.01f, 0.18f, 0.1f});
  return b;
}

Buffer Splash() {  // a burst of wide noise closing down
  Buffer b(kRate, 0.5f);
  Noise(b, 0.f, 0.5f, 250.f, 5000.f, 700.f, 0.9f, {0.004f, 0.12f, 0.1f}, 13);
  Tone(b, 0.f, 0.12f, 300.f, 120.f, 0.3f, Wave::Sine, {0.002f, 0.04f, 0.03f});
  return b;
}

Buffer Rip() {  // a hard tearing noise
  Buffer b(kRate, 0.42f);
  Noise(b, 0.f, 0.42f, 1200.f, 9000.f, 2500.f, 1.f, {0.002f, 0.13f, 0.08f}, 14);
  Noise(b, 0.f, 0.2f, 0.f, 800.f, 400.f, 0.5f, {0.002f, 0.05f, 0.05f}, 15);
  return b;
}

Buffer Star() {  // a clear ding with its octave
  Buffer b(kRate, 0.8f);
  const Envelope ring{0.002f, 0.28f, 0.12f};
  Tone(b, 0.f, 0.8f, 1046.5f, 1046.5f, 0.6f, Wave::Sine, ring);
  Tone(b, 0.f, 0.8f, 2093.f, 2093.f, 0.25f, Wave::Sine, {0.002f, 0.12f, 0.12f});
  return b;
}

Buffer Coin() {  // a small metallic tick
  Buffer b(kRate, 0.1f);
  Tone(b, 0.f, 0.1f, 1976.f, 1976.f, 0.3f, Wave::Square, {0.001f, 0.02f, 0.02f});
  Tone(b, 0.f, 0.1f, 2637.f, 2637.f, 0.25f, Wave::Sine, {0.001f, 0.03f, 0.02f});
  return b;
}

Buffer Click() {
  Buffer b(kRate, 0.04f);
  Tone(b, 0.f, 0.04f, 1300.f, 900.f, 0.6f, Wave::Sine, {0.0005f, 0.008f, 0.01f});
  Noise(b, 0.f, 0.01f, 2000.f, 0.f, 0.f, 0.2f, {0.f, 0.003f, 0.003f}, 16);
  return b;
}

Buffer Whoosh() {  // noise swelling and sweeping up, then away
  Buffer b(kRate, 0.65f);
  Noise(b, 0.f, 0.65f, 150.f, 300.f, 3500.f, 0.8f, {0.3f, 0.f, 0.3f}, 17);
  return b;
}

// Loops: every periodic part fits a whole number of cycles into the clip, so the seam is clean.
Buffer Buzz() {  // the razor's motor: 110 Hz saw and its octave, beating at 30 Hz
  Buffer b(kRate, 0.5f);
  Tone(b, 0.f, 0.5f, 110.f, 110.f, 0.35f, Wave::Saw, {0.f, 0.f, 0.f});
  Tone(b, 0.f, 0.5f, 220.f, 220.f, 0.12f, Wave::Square, {0.f, 0.f, 0.f});
  Noise(b, 0.f, 0.5f, 2500.f, 6000.f, 6000.f, 0.08f, {0.f, 0.f, 0.f}, 18);
  eng::synth::Tremolo(b, 30.f, 0.3f);
  return b;
}

Buffer Rinse() {  // bubbling water: low noise in 4 Hz gulps
  Buffer b(kRate, 1.f);
  Noise(b, 0.f, 1.f, 120.f, 900.f, 900.f, 0.7f, {0.f, 0.f, 0.f}, 19);
  Tone(b, 0.f, 1.f, 180.f, 180.f, 0.1f, Wave::Sine, {0.f, 0.f, 0.f});
  eng::synth::Tremolo(b, 4.f, 0.7f);
  return b;
}

Buffer Squelch() {  // sticky wax: muffled noise and a wobbling low tone at 5 Hz
  Buffer b(kRate, 0.6f);
  Noise(b, 0.f, 0.6f, 80.f, 500.f, 500.f, 0.7f, {0.f, 0.f, 0.f}, 20);
  Tone(b, 0.f, 0.6f, 100.f, 100.f, 0.25f, Wave::Triangle, {0.f, 0.f, 0.f});
  eng::synth::Tremolo(b, 5.f, 0.75f);
  return b;
}

// Eight seconds at 120 beats a minute: a soft bass note per bar under a pentatonic arpeggio of
// triangle plucks, so the loop stays gentle under the effects.
Buffer Music() {
  Buffer b(kRate, 8.f);
  const float bass[4] = {130.81f, 110.f, 87.31f, 98.f};  // C3 A2 F2 G2
  for (int bar = 0; bar < 4; ++bar)
    Tone(b, bar * 2.f, 2.f, bass[bar], bass[bar], 0.35f, Wave::Sine, {0.08f, 0.f, 0.4f});
  // C major pentatonic over two octaves, one note every quarter beat.
  const float scale[10] = {261.63f, 293.66f, 329.63f, 392.f,   440.f,
                           523.25f, 587.33f, 659.25f, 783.99f, 880.f};
  const int pattern[4][8] = {{0, 2, 4, 5, 7, 5, 4, 2},
                             {4, 5, 7, 9, 7, 5, 4, 2},
                             {0, 3, 5, 6, 8, 6, 5, 3},
                             {1, 3, 4, 6, 8, 7, 4, 3}};
  for (int bar = 0; bar < 4; ++bar)
    for (int n = 0; n < 8; ++n) {
      const float f = scale[pattern[bar][n]];
      Tone(b, bar * 2.f + n * 0.25f, 0.5f, f, f, 0.22f, Wave::Triangle, {0.005f, 0.18f, 0.08f});
    }
  eng::synth::Normalize(b, 0.8f);
  return b;
}

eng::AudioClipId Make(eng::AudioSystem& audio, const Buffer& b) {
  return audio.CreateClip(b.samples, b.rate);
}

}  // namespace

void SoundBoard::Load(eng::AudioSystem& audio) {
  audio_ = &audio;
  using C = Cue;
  auto cue = [&](C c, const Buffer& b) { cues_[static_cast<size_t>(c)] = Make(audio, b); };
  cue(C::HairTick, HairTick());
  cue(C::Bonk, Bonk());
  cue(C::Hurt, Hurt());
  cue(C::Chime, Chime());
  cue(C::Oops, Oops());
  cue(C::Splash, Splash());
  cue(C::Rip, Rip());
  cue(C::Star, Star());
  cue(C::Coin, Coin());
  cue(C::Click, Click());
  cue(C::Whoosh, Whoosh());
  loops_[static_cast<size_t>(LoopCue::Buzz)] = Make(audio, Buzz());
  loops_[static_cast<size_t>(LoopCue::Rinse)] = Make(audio, Rinse());
  loops_[static_cast<size_t>(LoopCue::Squelch)] = Make(audio, Squelch());
  musicClip_ = Make(audio, Music());
  soundOn_ = eng::Settings::GetInt(kSoundKey, 1) != 0;
  musicOn_ = eng::Settings::GetInt(kMusicKey, 1) != 0;
  Apply();
  music_ = audio.StartLoop(musicClip_, eng::AudioBus::Music, kMusicVolume);
}

void SoundBoard::Apply() {
  if (!audio_) return;
  audio_->SetBusVolume(eng::AudioBus::Sound, soundOn_ ? 1.f : 0.f);
  audio_->SetBusVolume(eng::AudioBus::Music, musicOn_ ? 1.f : 0.f);
}

void SoundBoard::SetSoundOn(bool on) {
  soundOn_ = on;
  eng::Settings::SetInt(kSoundKey, on ? 1 : 0);
  Apply();
}

void SoundBoard::SetMusicOn(bool on) {
  musicOn_ = on;
  eng::Settings::SetInt(kMusicKey, on ? 1 : 0);
  Apply();
}

SoundBoard* SoundBoard::Current() {
  eng::Engine* e = eng::Engine::Current();
  SoundBoard* b = e ? e->FindSystem<SoundBoard>() : nullptr;
  return b && b->audio_ ? b : nullptr;
}

void SoundBoard::Play(Cue cue, float pitch, float volume) {
  if (SoundBoard* b = Current())
    b->audio_->PlayOneShot(b->cues_[static_cast<size_t>(cue)], eng::AudioBus::Sound, volume, pitch);
}

void SoundBoard::PlayVaried(Cue cue, float volume) {
  static constexpr float kPitches[5] = {1.f, 1.06f, 0.94f, 1.12f, 0.9f};
  if (SoundBoard* b = Current()) Play(cue, kPitches[b->variation_++ % 5], volume);
}

eng::AudioLoop SoundBoard::StartLoop(LoopCue cue, float volume, float pitch) {
  SoundBoard* b = Current();
  if (!b) return {};
  return b->audio_->StartLoop(b->loops_[static_cast<size_t>(cue)], eng::AudioBus::Sound, volume,
                              pitch);
}

void SoundBoard::SetLoop(eng::AudioLoop loop, float volume, float pitch) {
  if (SoundBoard* b = Current()) b->audio_->SetLoop(loop, volume, pitch);
}

void SoundBoard::StopLoop(eng::AudioLoop& loop) {
  if (SoundBoard* b = Current())
    b->audio_->StopLoop(loop);
  else
    loop = {};
}

void SoundBoard::Run(eng::Stage stage, float) {
  if (stage != eng::Stage::BeginFrame || !audio_) return;
  if (eng::Input::GetKeyDown(eng::Key::M)) {
    // One key for both: everything off when anything plays, else everything back on.
    const bool on = !(soundOn_ || musicOn_);
    SetSoundOn(on);
    SetMusicOn(on);
  }
}

}  // namespace game
