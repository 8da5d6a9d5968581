// Synth: small building blocks for sounds made in code (no sound files): oscillators with a
// gliding pitch, filtered noise, an attack/decay/release envelope, mixed into a mono buffer of
// floats that AudioSystem::CreateClip takes. Everything is deterministic (the noise has its own
// seed). Meant for start-up: a few milliseconds for a game's worth of short clips.
// Depends on nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace eng::synth {

enum class Wave : uint8_t { Sine, Triangle, Square, Saw };

// Rises linearly over `attack` seconds, then falls exponentially with time constant `decay`
// (0: holds at 1), and fades linearly to 0 over the last `release` seconds of the note.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.f;
  float release = 0.01f;
};

struct Buffer {
  int rate = 44100;
  std::vector<float> samples;

  Buffer(int sampleRate, float seconds);
  float seconds() const { return static_cast<float>(samples.size()) / rate; }
};

// Adds a note from `start` for `length` seconds whose frequency glides exponentially from
// `fromHz` to `toHz`, at peak amplitude `amp`.
void Tone(Buffer& b, float start, float length, float fromHz, float toHz, float amp, Wave wave,
          Envelope env = {});
// Adds noise through a one-pole band (high-pass at lowHz, low-pass at highHz; 0 leaves a side
// open) whose low-pass corner glides to highHzEnd.
void Noise(Buffer& b, float start, float length, float lowHz, float highHz, float highHzEnd,
           float amp, Envelope env = {}, uint32_t seed = 1);
// Multiplies the buffer by a slow sine (tremolo) of `hz` and `depth` (0..1).
void Tremolo(Buffer& b, float hz, float depth);
// Scales the buffer so its largest magnitude is `peak`.
void Normalize(Buffer& b, float peak);
// The envelope's level `t` seconds into a note of `length` seconds.
float EnvelopeAt(const Envelope& env, float t, float length);

}  // namespace eng::synth
