// The synthesis helpers: a tone has its frequency (counted by zero crossings), envelopes start
// and end at zero, a glide ends at its target, filtered noise keeps its band, the same seed gives
// the same noise.
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace eng::synth;

int Crossings(const Buffer& b, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((b.samples[i - 1] < 0.f) != (b.samples[i] < 0.f)) ++n;
  return n;
}

double Rms(const Buffer& b) {
  double s = 0.0;
  for (float v : b.samples) s += static_cast<double>(v) * v;
  return std::sqrt(s / static_cast<double>(b.samples.size()));
}

TEST(Synth, AToneHasItsFrequencyAndItsEnvelope) {
  Buffer b(44100, 1.f);
  Tone(b, 0.f, 1.f, 440.f, 440.f, 0.5f, Wave::Sine, {0.01f, 0.f, 0.01f});
  EXPECT_NEAR(Crossings(b, 0, b.samples.size()), 880, 2);
  EXPECT_FLOAT_EQ(b.samples.front(), 0.f);
  EXPECT_NEAR(b.samples.back(), 0.f, 1e-3f);
  float peak = 0.f;
  for (float v : b.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.5f, 1e-3f);
}

TEST(Synth, AGlideEndsAtItsTargetFrequency) {
  Buffer b(44100, 1.f);
  Tone(b, 0.f, 1.f, 200.f, 800.f, 1.f, Wave::Sine, {0.f, 0.f, 0.f});
  // The last tenth runs near 800 Hz (about 160 crossings); the first tenth near 200 Hz.
  EXPECT_NEAR(Crossings(b, 0, 4410), 2 * 20 * 1.07, 4);
  EXPECT_NEAR(Crossings(b, b.samples.size() - 4410, b.samples.size()), 2 * 80 * 0.93, 6);
}

TEST(Synth, ANoteStaysInsideItsSpanAndTheBuffer) {
  Buffer b(1000, 1.f);
  Tone(b, 0.5f, 2.f, 50.f, 50.f, 1.f, Wave::Square, {0.f, 0.f, 0.f});
  for (size_t i = 0; i < 500; ++i) ASSERT_EQ(b.samples[i], 0.f) << i;
  EXPECT_NE(b.samples[600], 0.f);
}

TEST(Synth, LowPassedNoiseIsQuieterThanOpenNoiseAndRepeatsWithItsSeed) {
  Buffer open(44100, 0.5f), low(44100, 0.5f), again(44100, 0.5f);
  Noise(open, 0.f, 0.5f, 0.f, 0.f, 0.f, 1.f, {0.f, 0.f, 0.f}, 7);
  Noise(low, 0.f, 0.5f, 0.f, 300.f, 300.f, 1.f, {0.f, 0.f, 0.f}, 7);
  Noise(again, 0.f, 0.5f, 0.f, 300.f, 300.f, 1.f, {0.f, 0.f, 0.f}, 7);
  EXPECT_GT(Rms(open), 0.5);  // uniform in [-1, 1]: 0.577
  EXPECT_LT(Rms(low), 0.5 * Rms(open));
  EXPECT_EQ(low.samples, again.samples);
}

TEST(Synth, NormalizeSetsThePeak) {
  Buffer b(1000, 0.1f);
  Tone(b, 0.f, 0.1f, 30.f, 30.f, 0.2f, Wave::Triangle, {0.f, 0.f, 0.f});
  Normalize(b, 0.9f);
  float peak = 0.f;
  for (float v : b.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.9f, 1e-5f);
}

TEST(Synth, EnvelopeAttackDecayRelease) {
  const Envelope e{0.1f, 0.2f, 0.1f};
  EXPECT_FLOAT_EQ(EnvelopeAt(e, 0.f, 1.f), 0.f);
  EXPECT_FLOAT_EQ(EnvelopeAt(e, 0.05f, 1.f), 0.5f);
  EXPECT_NEAR(EnvelopeAt(e, 0.3f, 1.f), std::exp(-1.f), 1e-5f);
  EXPECT_FLOAT_EQ(EnvelopeAt(e, 1.f, 1.f), 0.f);
  EXPECT_FLOAT_EQ(EnvelopeAt(e, 1.5f, 1.f), 0.f);
}

}  // namespace
