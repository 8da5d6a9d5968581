// Frames that play sounds allocate nothing of ours: cues, loops that follow the game each frame,
// bus switches and the frame-locked capture into a file.
#include <gtest/gtest.h>

#include "game/presentation/sound_board.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/support/alloc_counter.h"

namespace {

TEST(AudioAllocations, SoundFramesAllocateNothing) {
  eng::LogCapture quiet;
  eng::Engine engine;
  auto& audio = engine.System<eng::AudioSystem>();
  eng::AudioOptions o;
  o.captureFile = "/dev/null";
  ASSERT_TRUE(audio.Open(o));
  auto& board = engine.System<game::SoundBoard>();
  board.Load(audio);
  eng::AudioLoop buzz = game::SoundBoard::StartLoop(game::LoopCue::Buzz, 0.3f);
  for (int i = 0; i < 10; ++i) engine.Frame(1.f / 60.f);  // warm up

  const uint64_t before = eng::test_support::AllocationCount();
  for (int i = 0; i < 120; ++i) {
    game::SoundBoard::SetLoop(buzz, i % 2 ? 0.7f : 0.35f, i % 2 ? 1.25f : 1.f);
    if (i % 7 == 0) game::SoundBoard::PlayVaried(game::Cue::HairTick, 0.45f);
    if (i % 30 == 0) game::SoundBoard::Play(game::Cue::Star, 1.26f);
    if (i == 60) audio.SetBusVolume(eng::AudioBus::Music, 0.f);
    engine.Frame(1.f / 60.f);
  }
  game::SoundBoard::StopLoop(buzz);
  EXPECT_EQ(eng::test_support::AllocationCount(), before);
}

}  // namespace
