// The sound switches: the start screen's two buttons and the M key switch the sound and music
// buses, remember the choice in settings.txt across launches, and show it on their icons; cues
// play through the mix (captured) and stop being heard when switched off; with no board or no
// output everything is silent and harmless.
#include "game/presentation/sound_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/presentation/sound_toggle.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/settings.h"
#include "platform/io/storage.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

// Each test gets its own data directory and engine. The script, audio and board pointers belong to
// that engine, so they are valid only until the next Start or TearDown.
class SoundSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is set before the first launch, so the board reads its settings from there.
    eng::Storage::SetDataDir(dir.path());
    Start();
  }
  void TearDown() override {
    // The engine goes first, so nothing it does while being destroyed can reach storage outside
    // the temporary directory.
    engine.reset();
    eng::Storage::SetDataDir("");
  }
  // A launch: a fresh engine whose board reads the settings.
  void Start(bool capture = true) {
    // Assigning the new engine directly would build it while the old one is still alive. The reset
    // keeps them apart, as the static SoundBoard calls name no engine.
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    script = &engine->System<eng::InputSystem>().Scripted();
    audio = &engine->System<eng::AudioSystem>();
    eng::AudioOptions o;
    o.captureToMemory = capture;
    o.device = false;
    o.sampleRate = 8000;
    audio->Open(o);
    board = &engine->System<SoundBoard>();
    // Loading before the scene is set means that whatever the scene creates finds a loaded board.
    board->Load(*audio);
    engine->SetScene(std::make_unique<eng::Scene>("switches"));
  }
  // Root mean square of the captured samples from index from to the end, as a fraction of 16-bit
  // full scale: a steady 16384 gives 0.5. An empty range gives 0, so run frames after taking a
  // mark before checking for silence.
  double Rms(int64_t from) const {
    const auto& s = audio->captured();
    double sum = 0.0;
    for (size_t i = static_cast<size_t>(from); i < s.size(); ++i)
      sum += static_cast<double>(s[i]) * s[i];
    return s.size() > static_cast<size_t>(from)
               ? std::sqrt(sum / static_cast<double>(s.size() - static_cast<size_t>(from))) /
                     32768.0
               : 0.0;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(0.02f);
  }

  testutil::TempDir dir;
  eng::LogCapture log;
  std::unique_ptr<eng::Engine> engine;
  eng::ScriptedInput* script = nullptr;
  eng::AudioSystem* audio = nullptr;
  SoundBoard* board = nullptr;
};

TEST_F(SoundSwitches, BothAreOnAtFirstAndTheChoiceOutlivesTheLaunch) {
  EXPECT_TRUE(board->soundOn());
  EXPECT_TRUE(board->musicOn());
  board->SetMusicOn(false);
  // The default of -1 shows that the 0 was really stored. The sound check defaults to 1, so it
  // holds whether or not that key was written.
  EXPECT_EQ(eng::Settings::GetInt("music", -1), 0);
  EXPECT_EQ(eng::Settings::GetInt("sound", 1), 1);
  Start();
  EXPECT_TRUE(board->soundOn());
  EXPECT_FALSE(board->musicOn());
  EXPECT_EQ(audio->busVolume(eng::AudioBus::Music), 0.f);
  EXPECT_EQ(audio->busVolume(eng::AudioBus::Sound), 1.f);
}

TEST_F(SoundSwitches, TheMKeyTurnsEverythingOffThenEverythingOn) {
  board->SetSoundOn(false);  // one of two on: M turns the other off too
  script->PressKey(eng::Key::M);
  Frames(2);
  EXPECT_FALSE(board->soundOn());
  EXPECT_FALSE(board->musicOn());
  // Both are off now, the one case in which M switches on: (off, on) became (off, off) and now
  // becomes (on, on).
  script->PressKey(eng::Key::M);
  Frames(2);
  EXPECT_TRUE(board->soundOn());
  EXPECT_TRUE(board->musicOn());
  EXPECT_EQ(eng::Settings::GetInt("sound", -1), 1);
  EXPECT_EQ(eng::Settings::GetInt("music", -1), 1);
}

TEST_F(SoundSwitches, CuesAreHeardUntilTheSoundIsSwitchedOffAndTheMusicPlaysOn) {
  // With the music off, only cues can add to the captured level.
  board->SetMusicOn(false);
  Frames(5);
  EXPECT_LT(Rms(0), 1e-4) << "nothing plays yet";
  int64_t at = audio->capturedSamples();
  SoundBoard::Play(Cue::Rip);
  Frames(10);
  EXPECT_GT(Rms(at), 0.05) << "the rip is heard";
  board->SetSoundOn(false);
  SoundBoard::Play(Cue::Rip);
  eng::AudioLoop buzz = SoundBoard::StartLoop(LoopCue::Buzz);
  Frames(1);  // the mixer fades a change of level in over one update
  at = audio->capturedSamples();
  Frames(10);
  EXPECT_LT(Rms(at), 1e-4) << "switched off";
  SoundBoard::StopLoop(buzz);
  board->SetMusicOn(true);
  // This mark comes before the music has faded in, but 50 frames cover a full second, so the short
  // ramp hardly lowers the average.
  at = audio->capturedSamples();
  Frames(50);
  EXPECT_GT(Rms(at), 0.01) << "the music goes on";
}

// A hair tick played again and again steps through its five pitches, then starts over: a
// higher pitch plays the same tick faster, so each of five ticks in a row lasts a different
// time, and the sixth as long as the first.
TEST_F(SoundSwitches, RepeatedHairTicksStepThroughTheirPitches) {
  board->SetMusicOn(false);
  Frames(2);
  std::vector<int> lengths;  // samples from the start to the last one above a small level
  for (int i = 0; i < 6; ++i) {
    const size_t at = static_cast<size_t>(audio->capturedSamples());
    SoundBoard::PlayVaried(Cue::HairTick);
    Frames(25);  // the tick and a silence after it
    const auto& s = audio->captured();
    int last = -1;
    for (size_t k = at; k < s.size(); ++k)
      if (std::abs(s[k]) > 300) last = static_cast<int>(k - at);
    lengths.push_back(last);
  }
  for (int n : lengths) EXPECT_GT(n, 40) << "heard";
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      EXPECT_GT(std::abs(lengths[i] - lengths[j]), lengths[0] / 50)
          << "ticks " << i << " and " << j << " last " << lengths[i] << " and " << lengths[j];
  EXPECT_NEAR(lengths[5], lengths[0], lengths[0] / 100 + 1);
}

TEST_F(SoundSwitches, TheStartScreenButtonsSwitchAndShowTheirState) {
  eng::Scene& s = *engine->activeScene();
  SoundToggle* toggles[2] = {};
  eng::Button* buttons[2] = {};
  {
    eng::Scene::BuildScope build(s);
    eng::GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    for (int i = 0; i < 2; ++i) {
      eng::RectTransform* rt = eng::CreateUiObject(s, "Switch", &canvas->transform());
      rt->gameObject().AddComponent<eng::Image>();
      buttons[i] = rt->gameObject().AddComponent<eng::Button>();
      toggles[i] = rt->gameObject().AddComponent<SoundToggle>();
      toggles[i]->music = i == 1;
      toggles[i]->icon = rt->gameObject().GetComponent<eng::Image>();
      buttons[i]->onClick.Add(toggles[i], &SoundToggle::Toggle);
    }
  }
  Frames(1);
  // The sprites of the on state serve as references: an icon showing the same state must hold the
  // same sprite again, and any other sprite means off.
  const auto onSound = toggles[0]->icon->sprite, onMusic = toggles[1]->icon->sprite;
  ASSERT_TRUE(onSound && onMusic);
  EXPECT_NE(onSound, onMusic);
  toggles[1]->Toggle();
  Frames(1);
  EXPECT_FALSE(board->musicOn());
  EXPECT_TRUE(board->soundOn());
  EXPECT_NE(toggles[1]->icon->sprite, onMusic) << "the crossed-out note";
  EXPECT_EQ(toggles[0]->icon->sprite, onSound);
  script->PressKey(eng::Key::M);  // sound still on: everything off
  Frames(2);
  // This toggle was never called, so its icon must follow the board's state, not its own clicks.
  EXPECT_NE(toggles[0]->icon->sprite, onSound);
  // Hiding blocks the button at once, before any frame runs, while the scale has 30 frames (0.6 s)
  // to reach exactly zero.
  toggles[0]->Hide();
  EXPECT_FALSE(buttons[0]->interactable);
  Frames(30);
  EXPECT_EQ(toggles[0]->transform().localScale().x, 0.f);
}

TEST(SoundBoardAbsent, PlayingWithoutABoardOrAnOutputIsSilentAndHarmless) {
  eng::LogCapture log;
  {
    eng::Engine engine;  // no board at all
    SoundBoard::Play(Cue::Star);
    eng::AudioLoop loop = SoundBoard::StartLoop(LoopCue::Rinse);
    // A loop that could not start is an empty handle, which SetLoop and StopLoop must accept.
    EXPECT_FALSE(loop);
    SoundBoard::SetLoop(loop, 1.f, 1.f);
    SoundBoard::StopLoop(loop);
    EXPECT_EQ(SoundBoard::Current(), nullptr);
  }
  eng::Engine engine;  // a board on a system with no output (headless)
  auto& audio = engine.System<eng::AudioSystem>();
  eng::AudioOptions o;
  o.device = false;
  audio.Open(o);
  engine.System<SoundBoard>().Load(audio);
  SoundBoard::Play(Cue::Whoosh);
  SoundBoard::PlayVaried(Cue::HairTick);
  eng::AudioLoop loop = SoundBoard::StartLoop(LoopCue::Squelch);
  EXPECT_FALSE(loop);
  engine.Frame(0.02f);
  // The log spans both engines: the missing output is reported once, and the cues played after it
  // add no further lines.
  EXPECT_EQ(log.Count("audio:"), 1);
}

}  // namespace
}  // namespace game
