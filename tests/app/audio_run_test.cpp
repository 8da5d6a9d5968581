// A whole first level autoplayed headless with its audio mixed into a WAV file (--audio-out): the
// mix is louder while the razor shaves than on the start screen, the peel and each star are loud
// transients, the same seed gives the same samples, and with sound and music switched off in the
// settings the file is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "game/final/leg_final.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/registry.h"
#include "game/shaving/razor.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "tests/io/temp_dir.h"

namespace {

struct Mix {
  std::vector<int16_t> samples;
  int rate = 0;
  std::vector<double> shaving;  // game times of frames in which the razor shaved
  double rip = -1.0;            // the frame of the peel swipe
  std::vector<double> stars;    // the frames in which each star began to grow
};

std::vector<int16_t> ReadWav(const std::string& bytes, int& rate) {
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  std::vector<int16_t> out;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return out;
  rate = static_cast<int>(u32(24));
  const size_t n = std::min<size_t>(u32(40), bytes.size() - 44) / 2;
  out.resize(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                  static_cast<uint8_t>(bytes[45 + 2 * i]) << 8);
  return out;
}

Mix Play(const std::string& settings) {
  testutil::TempDir dir;
  const std::string data = dir / "data";
  if (!settings.empty()) {
    std::filesystem::create_directories(data);
    testutil::WriteBytes(data + "/settings.txt", settings);
  }
  app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.seed = 1;
  o.frames = 2400;
  o.dataDir = data;
  o.sceneName = game::kLevelScene;
  o.audioOut = dir / "mix.wav";
  Mix run;
  {
    eng::LogCapture quiet;
    app::GameApp game;
    if (game.Start(o)) {
      ADD_FAILURE() << "the game did not start";
      return run;
    }
    bool wasSpreading = false;
    std::vector<bool> starShown;
    while (game.Frame()) {
      eng::Scene* s = game.engine()->activeScene();
      const double t = game.engine()->clock().time;
      if (const auto* r = s->FindObjectOfType<game::Razor>(); r && r->shaving)
        run.shaving.push_back(t);
      if (const auto* f = s->FindObjectOfType<game::LegFinal>()) {
        const bool spreading = f->active;
        if (run.rip < 0 && f->peel && wasSpreading && !spreading) run.rip = t;
        wasSpreading = f->peel && spreading;
      }
      if (const auto* w = s->FindObjectOfType<game::WinPanel>()) {
        starShown.resize(w->stars.size());
        for (size_t i = 0; i < w->stars.size(); ++i) {
          const eng::Transform* graphic = w->stars[i]->GetChild(1);
          if (!starShown[i] && graphic->localScale().x > 0.f) {
            starShown[i] = true;
            run.stars.push_back(t);
          }
        }
      }
    }
  }  // the game's end writes the WAV's lengths
  run.samples = ReadWav(testutil::ReadBytes(dir / "mix.wav"), run.rate);
  return run;
}

// Root mean square and peak of the mix between two game times, as fractions of full scale.
double Rms(const Mix& r, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from) * r.rate);
  const size_t b = std::min(r.samples.size(), static_cast<size_t>(to * r.rate));
  double sum = 0.0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(r.samples[i]) * r.samples[i];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) / 32768.0 : 0.0;
}
double Peak(const Mix& r, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from) * r.rate);
  const size_t b = std::min(r.samples.size(), static_cast<size_t>(to * r.rate));
  int m = 0;
  for (size_t i = a; i < b; ++i) m = std::max(m, std::abs(static_cast<int>(r.samples[i])));
  return m / 32768.0;
}

class AudioRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loud = new Mix(Play("")); }
  static void TearDownTestSuite() { delete loud; }
  static Mix* loud;
};
Mix* AudioRun::loud = nullptr;

TEST_F(AudioRun, TheMixCoversTheWholeRunAtTheGameClock) {
  const Mix& r = *loud;
  ASSERT_EQ(r.rate, 44100);
  // 2400 frames of 1/60 s: 40 s of samples, give or take the carried fraction.
  EXPECT_NEAR(static_cast<double>(r.samples.size()), 40.0 * 44100, 2.0);
}

TEST_F(AudioRun, ShavingIsLouderThanTheStartScreen) {
  const Mix& r = *loud;
  ASSERT_GT(r.shaving.size(), 60u) << "the razor shaved for at least a second";
  // The start screen (music only) before the autoplay's first tap at 1 s.
  const double music = Rms(r, 0.1, 0.9);
  EXPECT_GT(music, 0.01) << "the music plays";
  double sum = 0.0;
  for (double t : r.shaving) sum += Rms(r, t - 1.0 / 60, t);
  const double shaving = sum / static_cast<double>(r.shaving.size());
  EXPECT_GT(shaving, 1.5 * music) << "shaving " << shaving << " music " << music;
}

TEST_F(AudioRun, ThePeelAndEveryStarAreLoudTransients) {
  const Mix& r = *loud;
  ASSERT_GT(r.rip, 0.0) << "the autoplay peeled the strip";
  ASSERT_EQ(r.stars.size(), 3u) << "a clean first level wins three stars";
  // A cue is mixed into the samples of the frame that plays it; the state looked at here shows it
  // a frame or a few later (a tween's first step). So: somewhere in the 0.1 s up to just after
  // the frame seen, the mix jumps to a loud peak, well above the 30 ms before it.
  auto jumpsNear = [&](double t) {
    for (double at = t - 0.1; at < t + 0.05; at += 0.005) {
      const double now = Peak(r, at, at + 0.01), before = Peak(r, at - 0.03, at);
      if (now > 0.25 && now > 2.0 * before) return true;
    }
    return false;
  };
  EXPECT_TRUE(jumpsNear(r.rip)) << "the peel";
  for (double t : r.stars) EXPECT_TRUE(jumpsNear(t)) << "the star at " << t;
  // The peel stands out of everything in the half second before it.
  EXPECT_GT(Peak(r, r.rip - 0.1, r.rip + 0.1), 3.0 * Rms(r, r.rip - 0.6, r.rip - 0.1));
  // The stars ring one after another, each after the one before.
  EXPECT_LT(r.stars[0], r.stars[1]);
  EXPECT_LT(r.stars[1], r.stars[2]);
}

TEST_F(AudioRun, TheSameSeedGivesTheSameSamples) {
  const Mix again = Play("");
  ASSERT_FALSE(again.samples.empty());
  EXPECT_TRUE(again.samples == loud->samples);
  EXPECT_EQ(again.rip, loud->rip);
}

TEST_F(AudioRun, SoundAndMusicSwitchedOffInTheSettingsGiveSilence) {
  const Mix muted = Play("sound=0\nmusic=0\n");
  ASSERT_EQ(muted.samples.size(), loud->samples.size());
  EXPECT_EQ(muted.rip, loud->rip) << "the game itself plays the same";
  EXPECT_LT(Peak(muted, 0.0, 40.0), 0.001);
  // Sounds off, music on: the music is all there is, so the peel is no transient.
  const Mix musicOnly = Play("sound=0\nmusic=1\n");
  EXPECT_GT(Rms(musicOnly, 0.1, 0.9), 0.01);
  EXPECT_LT(Peak(musicOnly, musicOnly.rip - 1.0 / 60, musicOnly.rip + 0.15),
            0.5 * Peak(*loud, loud->rip - 1.0 / 60, loud->rip + 0.15));
}

}  // namespace
