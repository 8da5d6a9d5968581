// What sound costs: making every clip of the game at start (synthesis and upload to a captured
// output), and one frame's mix through the loopback device with the music and a razor buzz.
#include <benchmark/benchmark.h>

#include "game/presentation/sound_board.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

void BM_SoundBoardLoad(benchmark::State& state) {
  eng::LogCapture quiet;
  for (auto _ : state) {
    eng::Engine engine;
    auto& audio = engine.System<eng::AudioSystem>();
    eng::AudioOptions o;
    o.captureToMemory = state.range(0) != 0;
    o.device = false;
    audio.Open(o);
    engine.System<game::SoundBoard>().Load(audio);
    benchmark::DoNotOptimize(audio.ClipSeconds(1));
  }
}
BENCHMARK(BM_SoundBoardLoad)->Arg(0)->Arg(1)->ArgName("uploaded")->Unit(benchmark::kMillisecond);

void BM_MixOneFrame(benchmark::State& state) {
  eng::LogCapture quiet;
  eng::Engine engine;
  auto& audio = engine.System<eng::AudioSystem>();
  eng::AudioOptions o;
  o.captureFile = "/dev/null";
  audio.Open(o);
  engine.System<game::SoundBoard>().Load(audio);
  eng::AudioLoop buzz = game::SoundBoard::StartLoop(game::LoopCue::Buzz, 0.7f, 1.2f);
  for (auto _ : state) engine.Frame(1.f / 60.f);
  game::SoundBoard::StopLoop(buzz);
}
BENCHMARK(BM_MixOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
