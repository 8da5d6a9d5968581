// AudioSystem: the engine's sound output on OpenAL. It owns the clips (mono PCM uploaded once),
// a pool of one-shot sources and a pool of looping sources, and the mix levels: a master volume
// and one volume per bus (sound effects, music), applied to every source of the bus at once.
//
// Output is the sound card, or a capture: a loopback device that renders the mix into a WAV file
// (or into memory, for tests), frame-locked to the game clock: each frame renders dt × the sample
// rate samples, carrying the fraction, so the same inputs give the same samples with no sound
// card. With no output at all (headless, no device, a failed open) every call is a cheap no-op
// after one log line; clips still get ids so callers never branch on it.
//
// The game pauses it with the engine (OnPause): playing sources stop where they are and go on
// from there on resume. Nothing here allocates per frame. Depends on core (Engine, Log).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace eng {

enum class AudioBus : uint8_t { Sound, Music };

using AudioClipId = int;  // 0 is no clip

// A running loop; stays valid (and harmless) after the loop was stopped or its slot reused.
struct AudioLoop {
  int slot = -1;
  uint32_t generation = 0;
  explicit operator bool() const { return slot >= 0; }
};

struct AudioOptions {
  bool device = true;            // open the default sound card
  std::string captureFile;       // render the mix into this WAV file instead of a device
  bool captureToMemory = false;  // render the mix into captured() instead (tests)
  int sampleRate = 44100;        // of a capture
};

class AudioSystem : public EngineSystem {
 public:
  static constexpr int kOneShotSources = 24;
  static constexpr int kLoopSources = 8;

  AudioSystem();
  ~AudioSystem() override;

  // Opens the output the options ask for; false (logged once) when none could be opened, after
  // which the system plays on silently. A second call closes the first output.
  bool Open(const AudioOptions& options);
  void Close();
  bool hasOutput() const { return device_ != nullptr; }
  // Whether the capture file of the last Open lost some of the mix (a write or close failed);
  // known once it is closed.
  bool captureFailed() const { return captureFailed_; }
  bool capturing() const { return loopback_; }

  // A mono clip from samples in [-1, 1]; the id works whether or not an output exists. Clips
  // are uploaded to the output open at the time: open first, then make the clips.
  AudioClipId CreateClip(std::span<const float> samples, int sampleRate);
  float ClipSeconds(AudioClipId clip) const;

  // Plays a clip once. Volume is linear (before the bus and master levels); pitch scales the
  // speed. With every one-shot source busy the one started longest ago is cut.
  void PlayOneShot(AudioClipId clip, AudioBus bus, float volume = 1.f, float pitch = 1.f);
  // Starts a clip looping; an empty handle when no loop source is free or there is no output.
  AudioLoop StartLoop(AudioClipId clip, AudioBus bus, float volume = 1.f, float pitch = 1.f);
  void SetLoop(AudioLoop loop, float volume, float pitch);
  void StopLoop(AudioLoop& loop);  // clears the handle
  bool IsLooping(AudioLoop loop) const;

  void SetBusVolume(AudioBus bus, float volume);
  float busVolume(AudioBus bus) const { return bus_[static_cast<int>(bus)]; }
  void SetMasterVolume(float volume);
  float masterVolume() const { return master_; }

  // The captured mix so far (captureToMemory, a test's tool: it grows as it renders), mono
  // 16-bit at sampleRate().
  const std::vector<int16_t>& captured() const { return memory_; }
  int sampleRate() const { return rate_; }
  // Samples rendered into the capture so far.
  int64_t capturedSamples() const { return renderedTotal_; }

  void Run(Stage stage, float dt) override;
  void OnPause(bool paused) override;
  int order() const override { return 50000; }  // after drawing: the frame's sounds are started

 private:
  struct Clip {
    unsigned buffer = 0;
    float seconds = 0.f;
  };
  struct Voice {
    unsigned source = 0;
    AudioBus bus = AudioBus::Sound;
    float volume = 1.f;
    uint32_t generation = 0;
    bool active = false;      // a loop slot in use
    bool wasPlaying = false;  // playing when the game paused
  };
  void ApplyGain(const Voice& v) const;
  void Render(int samples);
  void WriteWavHeader();

  void* device_ = nullptr;
  void* context_ = nullptr;
  bool loopback_ = false;
  bool warned_ = false;
  bool paused_ = false;
  int rate_ = 44100;
  float master_ = 1.f;
  float bus_[2] = {1.f, 1.f};
  std::vector<Clip> clips_;
  Voice oneShots_[kOneShotSources];
  Voice loops_[kLoopSources];
  int nextOneShot_ = 0;
  // Capture: the fraction of a sample carried to the next frame, a render buffer sized for the
  // longest frame, and the destination.
  double carry_ = 0.0;
  std::vector<int16_t> block_;
  std::vector<int16_t> memory_;
  [[maybe_unused]] bool toMemory_ = false;  // unused where there is no loopback (browser)
  std::FILE* wav_ = nullptr;
  bool captureFailed_ = false;
  std::string wavPath_;
  int64_t renderedTotal_ = 0;
  [[maybe_unused]] void* renderFn_ = nullptr;
};

}  // namespace eng
