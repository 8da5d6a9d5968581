// A long level played headless by the scripted player, on real physics: once a piece is in place,
// frames allocate nothing, ball hits, falling hairs, reactions and buckets included. Only the
// frames that append a piece (and destroy the passed one) may allocate. Every allocation of this
// test binary is counted.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/final/auto_waxer.h"
#include "game/level/auto_starter.h"
#include "game/level/level_generator.h"
#include "game/level/player_data_file.h"
#include "game/scenes/registry.h"
#include "game/shaving/auto_player.h"
#include "game/shaving/razor.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/io/input_system.h"
#include "platform/io/storage.h"
#include "platform/physics/physics.h"
#include "tests/io/temp_dir.h"
#include "tests/support/alloc_counter.h"

namespace game {
namespace {

TEST(SteadyFrames, AMidLevelStretchWithBallHitsAllocatesNothing) {
  testutil::TempDir dir;
  eng::Storage::SetDataDir(dir / "data");
  eng::Storage::CreateDirectories(dir / "data");
  // Day 12: the longest course (20 pieces), buckets and all.
  testutil::WriteBytes(dir / "data/player.dat", PlayerDataFile::Encode(PlayerData(12, 0)));
  eng::Random::Global().Seed(1);
  eng::Physics::ResetLayerCollisionMatrix();
  {
    eng::Engine engine;
    auto& input = engine.System<eng::InputSystem>();
    input.Scripted();
    engine.System<AutoPlayer>().Use(&input.Scripted());
    engine.System<AutoStarter>().Use(&input.Scripted());
    engine.System<AutoWaxer>().Use(&input.Scripted());
    RegisterScenes(engine);
    engine.LoadScene(kLevelScene);
    auto* gen = engine.activeScene()->FindObjectOfType<LevelGenerator>();
    Razor* razor = engine.activeScene()->FindObjectOfType<Razor>(true);
    ASSERT_TRUE(gen && razor);

    // The start screen, the tap and the first pieces: every pool and list reaches its size.
    for (int i = 0; i < 900; ++i) engine.Frame(1.f / 60.f);
    ASSERT_TRUE(razor->active) << "the scripted finger never started the level";

    // Then 20 s of play, some of it over water.
    const size_t hitsBefore = razor->collidedIDs.size();
    int steady = 0, appends = 0;
    std::ostringstream offenders;
    for (int i = 0; i < 1200; ++i) {
      const int count = gen->count;
      const uint64_t before = eng::test_support::AllocationCount();
      engine.Frame(1.f / 60.f);
      const uint64_t made = eng::test_support::AllocationCount() - before;
      if (gen->count != count) {
        ++appends;  // a new piece is built: it may allocate
        continue;
      }
      ++steady;
      if (made > 0) offenders << " frame " << engine.clock().frameCount << ": " << made << ";";
    }
    EXPECT_GT(razor->collidedIDs.size(), hitsBefore + 50) << "too few ball hits to show anything";
    EXPECT_GE(appends, 3) << "the stretch did not cross several pieces";
    EXPECT_GT(steady, 1100);
    EXPECT_EQ(offenders.str(), "") << "steady frames that allocated";
  }
  eng::Storage::SetDataDir("");
}

}  // namespace
}  // namespace game
