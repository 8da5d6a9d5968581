// Reloading while the game runs: the watch notices a changed file at its next poll (and costs no
// allocation while nothing changes), a refused reload keeps the values in use, a missing folder is
// said once; the program reloads on F5 at once and re-applies the light.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/game_app.h"
#include "app/options.h"
#include "game/tuning/tuning_watch.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/io/storage.h"
#include "platform/render/render_settings.h"
#include "tests/support/alloc_counter.h"
#include "tests/tuning/tuning_test_support.h"

namespace game {
namespace {

// Moves a file's modification time on, as a save in an editor does.
void Touch(const std::string& path) {
  namespace fs = std::filesystem;
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
}

class TuningReload : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  void TearDown() override { MutableTuning() = DefaultTuning(); }
  test::TuningDir dir;
  eng::LogCapture log;
  TuningWatch watch;
};

TEST_F(TuningReload, AChangedFileIsReadAtTheNextPoll) {
  ASSERT_TRUE(watch.Start(dir.path()));
  dir.Set("razor.pressDelay", "0.5");
  Touch(dir.File("razor.json"));
  EXPECT_FALSE(watch.Poll(TuningWatch::kPollSeconds * 0.5f));  // not yet time to look
  EXPECT_EQ(Tuning().razor.pressDelay, 0.2f);
  EXPECT_TRUE(watch.Poll(TuningWatch::kPollSeconds * 0.5f));
  EXPECT_EQ(Tuning().razor.pressDelay, 0.5f);
  EXPECT_FALSE(watch.Poll(TuningWatch::kPollSeconds));  // nothing changed since
  EXPECT_EQ(watch.loads(), 2);
}

TEST_F(TuningReload, APollThatFindsNothingChangedAllocatesNothing) {
  ASSERT_TRUE(watch.Start(dir.path()));
  watch.Poll(TuningWatch::kPollSeconds);
  const uint64_t before = eng::test_support::AllocationCount();
  for (int i = 0; i < 200; ++i) watch.Poll(TuningWatch::kPollSeconds);
  EXPECT_EQ(eng::test_support::AllocationCount(), before);
}

TEST_F(TuningReload, ARefusedFileKeepsItsValuesInUseAndTheOthersApply) {
  dir.Set("razor.speed", "20");
  dir.Set("camera.levelPitch", "41");
  ASSERT_TRUE(watch.Start(dir.path()));
  dir.Set("razor.speed", "30");
  dir.Set("camera.levelFov", "500");
  dir.Set("camera.levelPitch", "42");
  Touch(dir.File("camera.json"));
  EXPECT_FALSE(watch.Poll(TuningWatch::kPollSeconds));
  EXPECT_EQ(Tuning().razor.speed, 30.f);
  EXPECT_EQ(Tuning().camera.levelPitch, 41.f);  // in use, not the default 38
  EXPECT_EQ(Tuning().camera.levelFov, 52.f);
  EXPECT_TRUE(log.Contains("camera.levelFov", eng::LogLevel::Error));
  EXPECT_TRUE(log.Contains("camera.json refused, its values in use stay", eng::LogLevel::Error));
  // The refused files are not read again until they change.
  EXPECT_FALSE(watch.Poll(TuningWatch::kPollSeconds));
  EXPECT_EQ(log.Count("camera.levelFov"), 1);
  // Fixed: read at the next poll.
  dir.Set("camera.levelFov", "60");
  Touch(dir.File("camera.json"));
  EXPECT_TRUE(watch.Poll(TuningWatch::kPollSeconds));
  EXPECT_EQ(Tuning().camera.levelPitch, 42.f);
  EXPECT_EQ(Tuning().camera.levelFov, 60.f);
}

// Only the nanoseconds of the stamp move (same second, same size): still a change.
TEST_F(TuningReload, AChangeWithinTheSameSecondIsSeen) {
  namespace fs = std::filesystem;
  const std::string file = dir.File("razor.json");
  const fs::file_time_type at = fs::last_write_time(file);
  const fs::file_time_type second = at - (at.time_since_epoch() % std::chrono::seconds(1));
  fs::last_write_time(file, second + std::chrono::milliseconds(100));
  ASSERT_TRUE(watch.Start(dir.path()));
  dir.Set("razor.speed", "13");  // "10" to "13": the same size
  fs::last_write_time(file, second + std::chrono::milliseconds(600));
  EXPECT_TRUE(watch.Poll(TuningWatch::kPollSeconds));
  EXPECT_EQ(Tuning().razor.speed, 13.f);
}

// The watch looks once per kPollSeconds of frames, counted afresh after each look.
TEST_F(TuningReload, APollWaitsAFullPeriodAfterTheLastOne) {
  ASSERT_TRUE(watch.Start(dir.path()));
  EXPECT_FALSE(watch.Poll(TuningWatch::kPollSeconds));  // looks: nothing changed
  dir.Set("razor.pressDelay", "0.5");
  Touch(dir.File("razor.json"));
  const float tick = TuningWatch::kPollSeconds / 4.f;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(watch.Poll(tick)) << "looked early, at tick " << i;
  EXPECT_EQ(watch.loads(), 1);
  EXPECT_TRUE(watch.Poll(tick * 1.01f));
  EXPECT_EQ(watch.loads(), 2);
  EXPECT_EQ(Tuning().razor.pressDelay, 0.5f);
}

// A hostile edit while the game runs: refused, the values in use stay, the message stays short.
TEST_F(TuningReload, ADeeplyNestedFileIsRefusedOnReload) {
  dir.Set("razor.speed", "20");
  ASSERT_TRUE(watch.Start(dir.path()));
  testutil::WriteBytes(dir.File("razor.json"), "{\"version\": " + std::string(100000, '[') +
                                                   std::string(100000, ']') + ", \"values\": {}}");
  Touch(dir.File("razor.json"));
  EXPECT_FALSE(watch.Poll(TuningWatch::kPollSeconds));
  EXPECT_EQ(Tuning().razor.speed, 20.f);
  EXPECT_TRUE(log.Contains("nested deeper than", eng::LogLevel::Error));
  for (const auto& line : log.lines()) EXPECT_LT(line.text.size(), 400u);
}

TEST_F(TuningReload, AMissingFolderIsSaidOnceAndReadWhenItAppears) {
  const std::string later = dir.path() + "/later";
  EXPECT_TRUE(watch.Start(later));
  for (int i = 0; i < 5; ++i) watch.Poll(TuningWatch::kPollSeconds);
  EXPECT_EQ(log.Count("no folder " + later), 1);
  EXPECT_EQ(test::DifferingKeys(Tuning(), DefaultTuning()), "");

  std::string error;
  TuningValues fast = DefaultTuning();
  fast.razor.speed = 25.f;
  ASSERT_TRUE(TuningFiles::WriteAll(later, fast, error)) << error;
  EXPECT_TRUE(watch.Poll(TuningWatch::kPollSeconds));
  EXPECT_EQ(Tuning().razor.speed, 25.f);
}

// The program itself: headless, the shaving scene, the folder watched between frames.
class ProgramReload : public TuningReload {
 protected:
  void Start() {
    app::Options o;
    o.headless = true;
    o.seed = 5;
    o.sceneName = "shaving";
    o.dataDir = data / "data";
    o.tuningDir = dir.path();
    ASSERT_FALSE(game.Start(o).has_value());
  }
  void TearDown() override {
    TuningReload::TearDown();
    eng::Storage::SetDataDir("");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(game.Frame());
  }
  testutil::TempDir data;
  app::GameApp game;
};

TEST_F(ProgramReload, AnEditedLightShowsWithinAPollAndF5ReloadsAtOnce) {
  Start();
  Frames(2);
  dir.Set("look.lightColor", "[0.5, 0.5, 0.5, 1]");
  Touch(dir.File("look.json"));
  Frames(static_cast<int>(TuningWatch::kPollSeconds * 60.f) + 2);
  EXPECT_EQ(eng::RenderSettings::Get().lightColor, eng::Color(0.5f, 0.5f, 0.5f, 1.f));

  // Just after a poll: only the key can bring the next edit in within two frames.
  dir.Set("look.lightColor", "[0.25, 0.5, 0.5, 1]");
  Touch(dir.File("look.json"));
  game.engine()->System<eng::InputSystem>().Scripted().PressKey(eng::Key::F5);
  Frames(2);
  EXPECT_EQ(eng::RenderSettings::Get().lightColor, eng::Color(0.25f, 0.5f, 0.5f, 1.f));
  EXPECT_TRUE(log.Contains("tuning: reloaded", eng::LogLevel::Info));
}

}  // namespace
}  // namespace game
