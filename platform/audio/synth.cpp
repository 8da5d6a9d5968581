/*
 * Builds sounds by adding notes into a float buffer. Tone and Noise find their sample range, shape
 * each sample with EnvelopeAt and add it to what is there, so notes may overlap and the sum may
 * exceed 1. Tremolo and Normalize then rework the whole buffer, so they belong after the notes
 * they should affect.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace eng::synth {

namespace {
constexpr float kTwoPi = 6.28318530718f;

float Osc(Wave w, float phase) {  // phase in cycles, [0, 1)
  switch (w) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      // Starts at 1, passes 0 at a quarter cycle and reaches -1 at half.
      return 4.f * std::fabs(phase - 0.5f) - 1.f;
    case Wave::Square:
      return phase < 0.5f ? 1.f : -1.f;
    case Wave::Saw:
      return 2.f * phase - 1.f;
  }
  return 0.f;
}

// The range of samples a note covers, clipped to the buffer.
void Span(const Buffer& b, float start, float length, size_t& first, size_t& last) {
  // At rate 44100, start 0.5 and length 0.25 cover samples 22050 up to, but not including, 33075.
  // A start past the buffer's end leaves last at or below first, and the callers' loops do
  // nothing.
  first = static_cast<size_t>(std::max(0.f, start) * b.rate);
  last = std::min(b.samples.size(), static_cast<size_t>(std::max(0.f, start + length) * b.rate));
}
}  // namespace

Buffer::Buffer(int sampleRate, float seconds)
    : rate(sampleRate), samples(static_cast<size_t>(std::max(0.f, seconds) * sampleRate), 0.f) {}

float EnvelopeAt(const Envelope& e, float t, float length) {
  if (t < 0.f || t > length) return 0.f;
  // The parts multiply, so attack and release may overlap: with both at 0.02 in a 0.02 second
  // note, the middle reaches 0.5 × 0.5 = 0.25.
  float v = e.attack > 0.f && t < e.attack ? t / e.attack : 1.f;
  if (e.decay > 0.f && t > e.attack) v *= std::exp(-(t - e.attack) / e.decay);
  const float left = length - t;
  if (e.release > 0.f && left < e.release) v *= left / e.release;
  return v;
}

void Tone(Buffer& b, float start, float length, float fromHz, float toHz, float amp, Wave wave,
          Envelope env) {
  size_t first, last;
  Span(b, start, length, first, last);
  const float ratio = fromHz > 0.f ? toHz / fromHz : 1.f;
  double phase = 0.0;
  for (size_t i = first; i < last; ++i) {
    const float t = static_cast<float>(i - first) / b.rate;
    // Equal times give equal pitch ratios: from 440 to 880 Hz the midpoint is about 622 Hz, not
    // 660.
    const float hz = fromHz * std::pow(ratio, length > 0.f ? t / length : 0.f);
    b.samples[i] += amp * EnvelopeAt(env, t, length) * Osc(wave, static_cast<float>(phase));
    // Summing the phase step by step keeps the wave continuous while the frequency changes; the
    // wrap below keeps it within the one cycle Osc expects.
    phase += static_cast<double>(hz) / b.rate;
    phase -= std::floor(phase);
  }
}

void Noise(Buffer& b, float start, float length, float lowHz, float highHz, float highHzEnd,
           float amp, Envelope env, uint32_t seed) {
  size_t first, last;
  Span(b, start, length, first, last);
  uint32_t state = seed * 2654435761u + 1u;
  float lp = 0.f, hpIn = 0.f, hpOut = 0.f;
  const float dt = 1.f / b.rate;
  for (size_t i = first; i < last; ++i) {
    const float t = static_cast<float>(i - first) * dt;
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly and map to [-1, 1).
    float x = static_cast<float>(state >> 8) / 8388608.f - 1.f;
    const float corner = highHz > 0.f ? highHz + (highHzEnd - highHz) * (t / length) : 0.f;
    if (corner > 0.f) {
      // Smoothing factor of the low-pass: a 1000 Hz corner at 44100 Hz gives about 0.125, and
      // lower corners follow the input more slowly.
      const float a = dt / (dt + 1.f / (kTwoPi * corner));
      lp += a * (x - lp);
      x = lp;
    }
    if (lowHz > 0.f) {
      const float rc = 1.f / (kTwoPi * lowHz);
      // The high-pass passes on changes of its input and lets a constant level die away; it works
      // on the low-pass result.
      hpOut = rc / (rc + dt) * (hpOut + x - hpIn);
      hpIn = x;
      x = hpOut;
    }
    b.samples[i] += amp * EnvelopeAt(env, t, length) * x;
  }
}

void Tremolo(Buffer& b, float hz, float depth) {
  for (size_t i = 0; i < b.samples.size(); ++i) {
    const float t = static_cast<float>(i) / b.rate;
    // The factor starts at 1 and dips to 1 - depth half a cycle later: depth 0.4 swings between 1
    // and 0.6.
    b.samples[i] *= 1.f - depth * 0.5f * (1.f - std::cos(kTwoPi * hz * t));
  }
}

void Normalize(Buffer& b, float peak) {
  float m = 0.f;
  for (float s : b.samples) m = std::max(m, std::fabs(s));
  // A silent or empty buffer has no peak to divide by and stays as it is.
  if (m <= 0.f) return;
  for (float& s : b.samples) s *= peak / m;
}

}  // namespace eng::synth
