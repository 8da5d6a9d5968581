/*
 * Plays clips through two fixed pools of OpenAL sources, on a sound card or on a loopback device
 * whose mix is pulled into a WAV file or memory. Open creates the context and the sources, and
 * playing, looping and pausing then work on those sources through the state kept in each Voice.
 * Gains are recomputed from the stored voice, bus and master levels, so a level set without an
 * output still counts later. In a capture, Run turns frame time into a sample count at EndFrame
 * and Render fetches that many samples. Close releases the OpenAL objects and completes the WAV
 * header.
 */
#include "platform/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace eng {

namespace {

// The class keeps its device and context as void*, so its header does not need the OpenAL headers;
// these two cast them back.
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Writes the low `bytes` bytes of v, lowest first, whatever the byte order of the machine: 44100
// (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutLe(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xffu), f);
}

#ifndef __EMSCRIPTEN__
using RenderFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

}  // namespace

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() { Close(); }

bool AudioSystem::Open(const AudioOptions& o) {
  // Closing comes before the two assignments below: it finishes the previous WAV header with the
  // old rate_, and it may set captureFailed_ for the previous file.
  Close();
  captureFailed_ = false;
  rate_ = o.sampleRate > 0 ? o.sampleRate : 44100;
  const bool capture = o.captureToMemory || !o.captureFile.empty();
  ALCdevice* dev = nullptr;
  ALCcontext* ctx = nullptr;
  if (capture) {
#ifdef __EMSCRIPTEN__
    Log::Warning("audio: capturing the mix is not available in this build; playing silently");
    warned_ = true;
    return false;
#else
    // Loopback is an OpenAL extension, so its functions are looked up at run time; the extension
    // and both entry points must be there before a capture can start.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderFn_ = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !open || !renderFn_) {
      Log::Warning("audio: the OpenAL library cannot render a mix without a device; no capture");
      warned_ = true;
      return false;
    }
    if (!o.captureFile.empty()) {
      wav_ = std::fopen(o.captureFile.c_str(), "wb");
      if (!wav_) {
        Log::Error("audio: cannot write " + o.captureFile);
        warned_ = true;
        return false;
      }
      wavPath_ = o.captureFile;
      // Takes up the header's 44 bytes so that samples follow it; Close writes it again once the
      // length is known.
      WriteWavHeader();
    }
    dev = open(nullptr);
    // A zero-terminated list of key and value pairs. Mono 16-bit has to agree with the int16_t
    // elements of block_ and with the format fields of the WAV header.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_MONO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            rate_,
                            0};
    if (dev) ctx = alcCreateContext(dev, attrs);
    loopback_ = true;
    toMemory_ = o.captureToMemory;
#endif
  } else if (o.device) {
    dev = alcOpenDevice(nullptr);
    if (dev) ctx = alcCreateContext(dev, nullptr);
  }
  // Reached by a failed device, a failed context and a request for no output alike. Whatever was
  // half made is undone here, so hasOutput() and capturing() report false.
  if (!dev || !ctx) {
    if (ctx) alcDestroyContext(ctx);
    if (dev) alcCloseDevice(dev);
    if (wav_) std::fclose(wav_);
    wav_ = nullptr;
    loopback_ = false;
    if (!warned_)
      Log::Info(o.device || capture ? "audio: no output device, playing silently"
                                    : "audio: off (no device asked for)");
    warned_ = true;
    return false;
  }
  device_ = dev;
  context_ = ctx;
  alcMakeContextCurrent(ctx);
  // With no distance model, and with sources fixed at the listener's own position below, only the
  // computed gain sets how loud a sound is.
  alDistanceModel(AL_NONE);
  for (Voice* pool : {oneShots_, loops_}) {
    const int n = pool == oneShots_ ? kOneShotSources : kLoopSources;
    for (int i = 0; i < n; ++i) {
      ALuint s = 0;
      alGenSources(1, &s);
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
      pool[i].source = s;
    }
  }
  if (loopback_) {
    // The longest frame the engine runs, plus the carried sample.
    block_.assign(static_cast<size_t>(std::ceil(rate_ * 0.5)) + 2, 0);
  }
  return true;
}

void AudioSystem::Close() {
  if (context_) {
    // Sources go before buffers, since OpenAL refuses to delete a buffer that is still attached to
    // a source.
    for (Voice& v : oneShots_)
      if (v.source) alDeleteSources(1, &v.source);
    for (Voice& v : loops_)
      if (v.source) alDeleteSources(1, &v.source);
    for (Clip& c : clips_)
      if (c.buffer) alDeleteBuffers(1, &c.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
  }
  if (device_) alcCloseDevice(Dev(device_));
  for (Voice& v : oneShots_) v = Voice{};
  for (Voice& v : loops_) v = Voice{};
  // The entries stay, so ids and ClipSeconds keep working; a zero buffer makes PlayOneShot and
  // StartLoop ignore the clip.
  for (Clip& c : clips_) c.buffer = 0;
  if (wav_) {
    WriteWavHeader();  // now with the lengths
    // The stream's error flag is sticky and so covers earlier sample writes too. It must be read
    // before fclose, which can itself fail while flushing what is still buffered.
    const bool failed = std::ferror(wav_) != 0;
    if (std::fclose(wav_) != 0 || failed) {
      Log::Error("audio: could not write all of " + wavPath_);
      captureFailed_ = true;
    }
    wav_ = nullptr;
  }
  device_ = context_ = nullptr;
  loopback_ = false;
  carry_ = 0.0;
}

// Rewrites the header at the start of the file, then returns to the end so that later samples are
// appended. The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
void AudioSystem::WriteWavHeader() {
  const uint32_t data = static_cast<uint32_t>(renderedTotal_ * 2);
  std::fseek(wav_, 0, SEEK_SET);
  std::fputs("RIFF", wav_);
  PutLe(wav_, 36 + data, 4);
  std::fputs("WAVEfmt ", wav_);
  PutLe(wav_, 16, 4);
  PutLe(wav_, 1, 2);  // PCM
  PutLe(wav_, 1, 2);  // mono
  PutLe(wav_, static_cast<uint32_t>(rate_), 4);
  PutLe(wav_, static_cast<uint32_t>(rate_) * 2, 4);
  PutLe(wav_, 2, 2);
  PutLe(wav_, 16, 2);
  std::fputs("data", wav_);
  PutLe(wav_, data, 4);
  std::fseek(wav_, 0, SEEK_END);
}

AudioClipId AudioSystem::CreateClip(std::span<const float> samples, int sampleRate) {
  Clip c;
  // 22050 samples at 44100 per second last 0.5 s; a rate of zero or less gives length 0 and no
  // buffer.
  c.seconds = sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.f;
  if (context_ && !samples.empty() && sampleRate > 0) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
    alGenBuffers(1, &c.buffer);
    alBufferData(c.buffer, AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), sampleRate);
  }
  clips_.push_back(c);
  // Ids are the index plus one, which leaves 0 to mean no clip.
  return static_cast<AudioClipId>(clips_.size());
}

float AudioSystem::ClipSeconds(AudioClipId clip) const {
  if (clip <= 0 || clip > static_cast<int>(clips_.size())) return 0.f;
  return clips_[static_cast<size_t>(clip - 1)].seconds;
}

void AudioSystem::ApplyGain(const Voice& v) const {
  // The three levels multiply: volume 0.5 on a bus at 0.5 with master 1 gives 0.25. OpenAL rejects
  // a negative gain, hence the floor at 0.
  alSourcef(v.source, AL_GAIN, std::max(0.f, v.volume * bus_[static_cast<int>(v.bus)] * master_));
}

void AudioSystem::PlayOneShot(AudioClipId clip, AudioBus bus, float volume, float pitch) {
  if (!context_ || clip <= 0 || clip > static_cast<int>(clips_.size())) return;
  const unsigned buffer = clips_[static_cast<size_t>(clip - 1)].buffer;
  if (!buffer) return;
  // The first idle source from the cursor on, else the one at the cursor (started longest ago).
  int pick = nextOneShot_;
  for (int i = 0; i < kOneShotSources; ++i) {
    int k = (nextOneShot_ + i) % kOneShotSources;
    ALint state = AL_STOPPED;
    alGetSourcei(oneShots_[k].source, AL_SOURCE_STATE, &state);
    // A paused source counts as busy, because its sound is due to go on at resume. With the cursor
    // at 5, sources 5 and 6 busy and 7 idle, 7 is picked and the cursor moves to 8.
    if (state != AL_PLAYING && state != AL_PAUSED) {
      pick = k;
      break;
    }
  }
  nextOneShot_ = (pick + 1) % kOneShotSources;
  Voice& v = oneShots_[pick];
  // The source has to be stopped first: OpenAL does not let the buffer of a playing or paused
  // source be changed.
  alSourceStop(v.source);
  v.bus = bus;
  v.volume = volume;
  // Clears the mark left by the sound replaced here, so a resume does not act on it.
  v.wasPlaying = false;
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(v.source, AL_LOOPING, AL_FALSE);
  alSourcef(v.source, AL_PITCH, std::max(0.01f, pitch));
  ApplyGain(v);
  alSourcePlay(v.source);
}

AudioLoop AudioSystem::StartLoop(AudioClipId clip, AudioBus bus, float volume, float pitch) {
  if (!context_ || clip <= 0 || clip > static_cast<int>(clips_.size())) return {};
  const unsigned buffer = clips_[static_cast<size_t>(clip - 1)].buffer;
  if (!buffer) return {};
  for (int i = 0; i < kLoopSources; ++i) {
    Voice& v = loops_[i];
    if (v.active) continue;
    v.active = true;
    // Each use of a slot gets a new number, which outdates older handles: after slot 2 goes from
    // generation 4 to 5, a handle {2, 4} no longer passes IsLooping.
    ++v.generation;
    v.bus = bus;
    v.volume = volume;
    v.wasPlaying = false;
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.source, AL_LOOPING, AL_TRUE);
    alSourcef(v.source, AL_PITCH, std::max(0.01f, pitch));
    ApplyGain(v);
    // Started while the game is paused, it waits for the resume.
    if (paused_)
      v.wasPlaying = true;
    else
      alSourcePlay(v.source);
    return {i, v.generation};
  }
  return {};
}

// Stopping leaves the generation as it is, so `active` must be tested too. An empty handle fails
// on its slot of -1.
bool AudioSystem::IsLooping(AudioLoop loop) const {
  return loop.slot >= 0 && loop.slot < kLoopSources && loops_[loop.slot].active &&
         loops_[loop.slot].generation == loop.generation;
}

void AudioSystem::SetLoop(AudioLoop loop, float volume, float pitch) {
  if (!IsLooping(loop)) return;
  Voice& v = loops_[loop.slot];
  v.volume = volume;
  ApplyGain(v);
  alSourcef(v.source, AL_PITCH, std::max(0.01f, pitch));
}

void AudioSystem::StopLoop(AudioLoop& loop) {
  if (IsLooping(loop)) {
    Voice& v = loops_[loop.slot];
    alSourceStop(v.source);
    // Detaches the clip's buffer, so the idle slot no longer holds on to it.
    alSourcei(v.source, AL_BUFFER, 0);
    v.active = false;
    v.wasPlaying = false;
  }
  loop = {};
}

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
  bus_[static_cast<int>(bus)] = std::max(0.f, volume);
  if (!context_) return;
  for (const Voice& v : oneShots_)
    if (v.bus == bus) ApplyGain(v);
  for (const Voice& v : loops_)
    if (v.bus == bus) ApplyGain(v);
}

void AudioSystem::SetMasterVolume(float volume) {
  master_ = std::max(0.f, volume);
  if (!context_) return;
  for (const Voice& v : oneShots_) ApplyGain(v);
  for (const Voice& v : loops_) ApplyGain(v);
}

void AudioSystem::OnPause(bool paused) {
  // A repeated call with the same value must not touch the marks taken at the first one.
  if (paused == paused_) return;
  paused_ = paused;
  if (!context_) return;
  for (Voice* pool : {oneShots_, loops_}) {
    const int n = pool == oneShots_ ? kOneShotSources : kLoopSources;
    for (int i = 0; i < n; ++i) {
      Voice& v = pool[i];
      if (paused) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Only sources marked here are started on resume, so finished one-shots and idle slots
        // stay silent.
        v.wasPlaying = v.wasPlaying || state == AL_PLAYING;
        if (state == AL_PLAYING) alSourcePause(v.source);
      } else if (v.wasPlaying) {
        v.wasPlaying = false;
        alSourcePlay(v.source);  // a paused source goes on where it stopped
      }
    }
  }
}

// Whole samples are rendered and the fraction is carried, so rounding does not add up. At 44100 Hz
// and dt = 1/64 a frame wants 689.0625 samples: fifteen frames render 689, the sixteenth 690. A
// frame with dt 0 renders none, and a pause leaves no gap in the capture.
void AudioSystem::Run(Stage stage, float dt) {
  if (stage != Stage::EndFrame || !loopback_ || paused_) return;
  const double want = carry_ + static_cast<double>(dt) * rate_;
  const int n = static_cast<int>(std::floor(want));
  carry_ = want - n;
  Render(n);
}

void AudioSystem::Render(int samples) {
#ifndef __EMSCRIPTEN__
  auto render = reinterpret_cast<RenderFn>(renderFn_);
  while (samples > 0) {
    // Requests larger than block_ are split: at 44100 Hz it holds 22052 samples, so 50000 are
    // fetched as 22052, 22052 and 5896.
    const int n = std::min(samples, static_cast<int>(block_.size()));
    render(Dev(device_), block_.data(), n);
    if (toMemory_) memory_.insert(memory_.end(), block_.begin(), block_.begin() + n);
    if (wav_) {
      // Little-endian 16-bit samples, as WAV wants them.
      for (int i = 0; i < n; ++i) {
        // Unsigned, so that the shift yields the plain high byte: -2 is 0xFFFE and is written as
        // FE FF.
        const auto u = static_cast<uint16_t>(block_[static_cast<size_t>(i)]);
        std::fputc(u & 0xff, wav_);
        std::fputc(u >> 8, wav_);
      }
    }
    renderedTotal_ += n;
    samples -= n;
  }
#else
  (void)samples;
#endif
}

}  // namespace eng
