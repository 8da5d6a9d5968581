// AudioSystem mixing through OpenAL Soft's loopback device (no sound card needed): levels of the
// buses and the master, overlapping one-shots, loops, pausing with the engine, the frame-locked
// sample count, the WAV file, and the silent path when there is no output.
#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/io/temp_dir.h"

namespace {

using eng::AudioBus;
using eng::AudioSystem;

// One 0.02 s frame at this rate is 160 samples, so the times the tests use fall on whole frames
// and sample counts stay small.
constexpr int kRate = 8000;

// Mean of the captured samples in [from, to) seconds, as a fraction of full scale.
double Mean(const AudioSystem& a, double from, double to) {
  const auto& s = a.captured();
  size_t i0 = static_cast<size_t>(from * a.sampleRate());
  // The window is cut to what has been captured. An empty one reads as 0.0, the same as silence,
  // so a test that expects silence must first run the engine past the window's start.
  size_t i1 = std::min(s.size(), static_cast<size_t>(to * a.sampleRate()));
  if (i1 <= i0) return 0.0;
  double sum = 0.0;
  for (size_t i = i0; i < i1; ++i) sum += s[i];
  return sum / static_cast<double>(i1 - i0) / 32767.0;
}

// Each test gets its own engine whose mix is kept in memory. Sound is rendered only as frames run,
// so a test starts clips, calls Run, then measures spans of the capture, counted in seconds from
// the first frame.
class AudioMix : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::AudioOptions o;
    o.captureToMemory = true;
    o.sampleRate = kRate;
    audio = &engine.System<AudioSystem>();
    ASSERT_TRUE(audio->Open(o)) << "OpenAL Soft's loopback device is needed";
    // Matches the frame length used by Run, so a frame holds one fixed step.
    engine.clock().fixedDeltaTime = 0.02f;
  }
  // A constant level for `seconds`: its mean in the mix is its level times the gains.
  eng::AudioClipId Dc(float level, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate), level);
    return audio->CreateClip(s, kRate);
  }
  void Run(float seconds) {
    // Rounded, because the float quotient can land just under a whole number and truncation would
    // then lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) engine.Frame(0.02f);
  }
  eng::Engine engine;
  AudioSystem* audio = nullptr;
};

// With a 0.5 clip the third case gives 0.5 * 1 * 0.5 * 0.5 = 0.125. The capture keeps growing over
// the cases, so t marks where the current one begins.
TEST_F(AudioMix, VolumesOfTheSourceTheBusAndTheMasterMultiply) {
  struct Case {
    float volume, bus, master, expected;
  } cases[] = {{1.f, 1.f, 1.f, 0.5f},
               {0.5f, 1.f, 1.f, 0.25f},
               {1.f, 0.5f, 0.5f, 0.125f},
               {1.f, 0.f, 1.f, 0.f}};
  double t = 0.0;
  for (const Case& c : cases) {
    audio->SetBusVolume(AudioBus::Sound, c.bus);
    audio->SetMasterVolume(c.master);
    audio->PlayOneShot(Dc(0.5f, 0.4f), AudioBus::Sound, c.volume);
    Run(0.6f);
    // Skip the first and last tenth: the mixer ramps gains in over a few samples.
    EXPECT_NEAR(Mean(*audio, t + 0.1, t + 0.3), c.expected, 0.01)
        << c.volume << " " << c.bus << " " << c.master;
    EXPECT_NEAR(Mean(*audio, t + 0.45, t + 0.6), 0.0, 0.002) << "the one-shot ended";
    t += 0.6;
  }
}

// The levels go 0.2 + 0.3 = 0.5, then 0.3 with the sounds muted, then 0.2 with the music muted
// instead. The last step also shows that a one-shot on a muted bus keeps its place and is heard
// again. Both clips end at 1.0 s, where the last window stops.
TEST_F(AudioMix, OverlappingOneShotsAddAndEachBusHasItsOwnLevel) {
  audio->PlayOneShot(Dc(0.2f, 1.f), AudioBus::Sound);
  audio->PlayOneShot(Dc(0.3f, 1.f), AudioBus::Music);
  Run(0.4f);
  EXPECT_NEAR(Mean(*audio, 0.1, 0.4), 0.5, 0.01);
  audio->SetBusVolume(AudioBus::Sound, 0.f);  // muting the sounds leaves the music alone
  Run(0.4f);
  EXPECT_NEAR(Mean(*audio, 0.5, 0.8), 0.3, 0.01);
  audio->SetBusVolume(AudioBus::Music, 0.f);
  audio->SetBusVolume(AudioBus::Sound, 1.f);
  Run(0.2f);
  EXPECT_NEAR(Mean(*audio, 0.85, 1.0), 0.2, 0.01);
}

// At pitch 2 the 0.4 s clip lasts 0.2 s, so the windows stop short of that moment and start again
// just after it.
TEST_F(AudioMix, PitchSpeedsAClipUp) {
  audio->PlayOneShot(Dc(0.5f, 0.4f), AudioBus::Sound, 1.f, 2.f);
  Run(0.4f);
  EXPECT_NEAR(Mean(*audio, 0.03, 0.17), 0.5, 0.01);
  EXPECT_NEAR(Mean(*audio, 0.23, 0.4), 0.0, 0.002);
}

TEST_F(AudioMix, LoopsRunUntilStoppedAndFollowTheirVolume) {
  eng::AudioLoop loop = audio->StartLoop(Dc(0.4f, 0.1f), AudioBus::Sound);
  ASSERT_TRUE(audio->IsLooping(loop));
  Run(0.5f);
  EXPECT_NEAR(Mean(*audio, 0.05, 0.5), 0.4, 0.01) << "a 0.1 s clip went on looping";
  audio->SetLoop(loop, 0.5f, 1.f);
  Run(0.5f);
  EXPECT_NEAR(Mean(*audio, 0.55, 1.0), 0.2, 0.01);
  // StopLoop clears the handle it is given, so a copy is needed to see what a stale one does.
  eng::AudioLoop copy = loop;
  audio->StopLoop(loop);
  EXPECT_FALSE(loop);
  EXPECT_FALSE(audio->IsLooping(copy));
  audio->SetLoop(copy, 1.f, 1.f);  // a stale handle does nothing
  Run(0.3f);
  EXPECT_NEAR(Mean(*audio, 1.05, 1.3), 0.0, 0.002);
}

TEST_F(AudioMix, LoopSlotsRunOutAndAreReused) {
  const eng::AudioClipId clip = Dc(0.01f, 0.1f);
  std::vector<eng::AudioLoop> loops;
  for (int i = 0; i < AudioSystem::kLoopSources; ++i)
    loops.push_back(audio->StartLoop(clip, AudioBus::Sound));
  EXPECT_FALSE(audio->StartLoop(clip, AudioBus::Sound)) << "every loop source is busy";
  // Copied before the stop clears loops[3]. The new loop takes the same slot, so the slot number
  // alone cannot tell the two handles apart.
  eng::AudioLoop old = loops[3];
  audio->StopLoop(loops[3]);
  eng::AudioLoop again = audio->StartLoop(clip, AudioBus::Sound);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.slot, old.slot);
  EXPECT_FALSE(audio->IsLooping(old)) << "the old handle does not reach the new loop";
}

TEST_F(AudioMix, APausedEngineRendersNothingAndTheClipGoesOnWhereItStopped) {
  // 0.2 s at 0.5, then 0.2 s at 0.25: the pause falls in the first half.
  std::vector<float> s(static_cast<size_t>(0.4f * kRate), 0.5f);
  // The second level starts at sample 1600 of 3200, which lets the test see where in the clip
  // playback resumed.
  std::fill(s.begin() + static_cast<long>(0.2f * kRate), s.end(), 0.25f);
  audio->PlayOneShot(audio->CreateClip(s, kRate), AudioBus::Sound);
  Run(0.1f);
  const int64_t before = audio->capturedSamples();
  engine.SetPaused(true);
  Run(1.f);
  EXPECT_EQ(audio->capturedSamples(), before) << "no game time, no samples";
  engine.SetPaused(false);
  // 0.1 s before the pause and 0.4 s after it make 0.5 s of capture. The paused second adds
  // nothing, so the level still changes at 0.2 s and the clip still ends at 0.4 s.
  Run(0.4f);
  EXPECT_NEAR(Mean(*audio, 0.03, 0.17), 0.5, 0.01);
  EXPECT_NEAR(Mean(*audio, 0.23, 0.37), 0.25, 0.01) << "the clip resumed mid-way";
  EXPECT_NEAR(Mean(*audio, 0.42, 0.5), 0.0, 0.002);
}

// A one-shot paused with the game is not free: a cue started during the pause takes an idle
// source, and the paused clip goes on at the resume.
TEST_F(AudioMix, AOneShotPausedWithTheGameIsNotTakenForANewOne) {
  audio->PlayOneShot(Dc(0.5f, 0.4f), AudioBus::Sound);  // the first source
  const eng::AudioClipId click = Dc(0.001f, 0.02f);
  for (int i = 1; i < AudioSystem::kOneShotSources; ++i)
    audio->PlayOneShot(click, AudioBus::Sound);  // the others, back to the first at the cursor
  Run(0.1f);  // the clicks are over, the long clip is a quarter through
  engine.SetPaused(true);
  audio->PlayOneShot(click, AudioBus::Sound);
  Run(0.2f);
  engine.SetPaused(false);
  Run(0.4f);
  EXPECT_NEAR(Mean(*audio, 0.03, 0.09), 0.5, 0.01);
  EXPECT_NEAR(Mean(*audio, 0.15, 0.37), 0.5, 0.01) << "the paused clip resumed to its end";
  EXPECT_NEAR(Mean(*audio, 0.42, 0.5), 0.0, 0.002);
}

TEST_F(AudioMix, EachFrameRendersItsShareOfTheSampleRateCarryingTheFraction) {
  // 1/60 s at 8000 Hz is 133.33 samples: 60 frames make exactly one second.
  for (int i = 0; i < 60; ++i) engine.Frame(1.f / 60.f);
  // Rendering 133 samples a frame and dropping the fraction would give only 7980. The tolerance of
  // one allows for float rounding in the frame times.
  EXPECT_NEAR(static_cast<double>(audio->capturedSamples()), 8000.0, 1.0);
  EXPECT_EQ(audio->captured().size(), static_cast<size_t>(audio->capturedSamples()));
}

TEST(AudioCapture, TheWavFileHoldsTheMixWithItsLengths) {
  testutil::TempDir dir;
  const std::string path = dir / "mix.wav";
  {
    eng::Engine engine;
    auto& audio = engine.System<AudioSystem>();
    eng::AudioOptions o;
    o.captureFile = path;
    o.sampleRate = kRate;
    ASSERT_TRUE(audio.Open(o));
    std::vector<float> s(kRate / 10, 0.5f);
    audio.PlayOneShot(audio.CreateClip(s, kRate), AudioBus::Sound);
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  }  // closing writes the lengths
  const std::string bytes = testutil::ReadBytes(path);
  ASSERT_GT(bytes.size(), 44u);
  // Reads a little-endian 32-bit value. Each byte goes through uint8_t first, since a signed char
  // of 0x80 or more would otherwise extend its sign over the higher bytes.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  // 0.2 s at 8000 Hz, give or take the carried fraction of a sample.
  const uint32_t data = u32(40);
  // 1600 samples of two bytes each.
  EXPECT_NEAR(data, 3200.0, 2.0);
  EXPECT_EQ(bytes.size(), 44u + data);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF length leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
  // data.
  EXPECT_EQ(u32(4), 36u + data);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), static_cast<uint32_t>(kRate));
  EXPECT_EQ(bytes.substr(36, 4), "data");
  // Sample 400 (0.05 s) is inside the clip: about half of full scale.
  const auto mid = static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 800]) |
                                        static_cast<uint8_t>(bytes[44 + 801]) << 8);
  // The low byte comes first, at 400 * 2 = 800 bytes past the header. Half of full scale is about
  // 16384.
  EXPECT_NEAR(mid, 16384, 400);
}

TEST(AudioCapture, AnUnwritableFileIsAnErrorAndPlaysSilently) {
  eng::LogCapture log;
  eng::Engine engine;
  auto& audio = engine.System<AudioSystem>();
  eng::AudioOptions o;
  o.captureFile = "/nonexistent-dir/mix.wav";
  // The directory does not exist, so the file cannot be created: Open returns false and the error
  // names the path.
  EXPECT_FALSE(audio.Open(o));
  EXPECT_TRUE(log.Contains("/nonexistent-dir/mix.wav", eng::LogLevel::Error));
  EXPECT_FALSE(audio.hasOutput());
}

TEST(AudioNoDevice, EveryCallIsANoOpAfterOneLogLine) {
  eng::LogCapture log;
  eng::Engine engine;
  auto& audio = engine.System<AudioSystem>();
  eng::AudioOptions o;
  o.device = false;
  EXPECT_FALSE(audio.Open(o));
  // A second failed Open must not log again; the count is checked here and once more after all the
  // other calls.
  EXPECT_FALSE(audio.Open(o));
  EXPECT_EQ(log.Count("audio:"), 1);
  std::vector<float> s(4410, 0.5f);
  const eng::AudioClipId clip = audio.CreateClip(s, 44100);
  EXPECT_GT(clip, 0);
  // Clips still get an id and a length without output: 4410 samples at 44100 Hz are 0.1 s.
  EXPECT_FLOAT_EQ(audio.ClipSeconds(clip), 0.1f);
  audio.PlayOneShot(clip, AudioBus::Sound);
  eng::AudioLoop loop = audio.StartLoop(clip, AudioBus::Music);
  EXPECT_FALSE(loop);
  audio.SetLoop(loop, 1.f, 1.f);
  audio.StopLoop(loop);
  audio.SetBusVolume(AudioBus::Music, 0.5f);
  // The volume is remembered although nothing is there to play it.
  EXPECT_FLOAT_EQ(audio.busVolume(AudioBus::Music), 0.5f);
  engine.SetPaused(true);
  engine.Frame(0.02f);
  engine.SetPaused(false);
  engine.Frame(0.02f);
  EXPECT_EQ(audio.capturedSamples(), 0);
  EXPECT_EQ(log.Count("audio:"), 1);
}

}  // namespace
