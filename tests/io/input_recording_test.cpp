// Input recording and replay: what a run's frames latched comes back frame for frame (presses,
// releases, quick taps, keys, pointer moves, frame times); only changes are written; a damaged
// or cut-short file is refused with a message.
#include "platform/io/input_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "tests/io/temp_dir.h"

namespace eng {
namespace {

// What one frame latched: the state of pointer button 0, whether the M key is held, and the
// pointer position. The recorded run and the replay each yield one per frame, and the two lists
// are compared index by index.
struct Latched {
  bool held, pressed, released, key;
  Vec2 pointer;
  // Memberwise and without a tolerance, so a pointer coordinate that lost precision on its way
  // through the file makes the frames differ.
  bool operator==(const Latched&) const = default;
};

// Reads whatever the engine's last Frame latched, so it has to be called after Frame and before
// the next one; a press or release seen a frame late would land in the wrong entry.
Latched Now(Engine& e) {
  const InputEvents& ev = e.System<InputSystem>().events();
  return {ev.held(0), ev.pressed(0), ev.released(0), ev.held(InputEvents::KeyChannel(Key::M)),
          ev.pointer()};
}

TEST(InputRecording, AReplayLatchesWhatTheRecordedRunLatched) {
  testutil::TempDir dir;
  const std::string path = dir / "run.input";
  std::vector<Latched> seen;
  std::vector<float> times;
  {
    Engine e;
    ScriptedInput& script = e.System<InputSystem>().Scripted();
    // Opened before the first Frame, so the recording's frame 0 is the loop's frame 0 and the end
    // line can be expected to say 40.
    ASSERT_TRUE(e.System<InputRecorder>().Open(path, 77, 540, 960));
    for (int f = 0; f < 40; ++f) {
      if (f == 3) script.SetPointer(true, {100.f, 200.f});
      // Frames 4 to 9 move the held pointer by one pixel each way, from (104, 196) to (109, 191).
      // The release at frame 12 also changes the position, so one frame carries both a move and a
      // button change.
      if (f > 3 && f < 10) script.MovePointer({100.f + f, 200.f - f});
      if (f == 12) script.SetPointer(false, {110.f, 190.f});
      if (f == 20) script.Tap({300.f, 400.f});  // down and up in two frames
      if (f == 25) script.PressKey(Key::M);
      // The frame time changes once, at frame 30, so a replay that kept the first value for the
      // whole run would fail from there on.
      const float dt = f < 30 ? 1.f / 60.f : 1.f / 30.f;
      e.Frame(dt);
      seen.push_back(Now(e));
      // Taken from the clock and not from dt, so the replay is held to the time the engine really
      // ran with.
      times.push_back(e.clock().deltaTime);
    }
  }  // the recorder closes with the engine
  const std::string text = testutil::ReadBytes(path);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(text.rfind("shaverun-input 1\nseed 77\nscreen 540 960\n", 0), 0u);
  EXPECT_NE(text.find("end 40\n"), std::string::npos);
  // The three header lines take 40 bytes, which leaves less than 14 bytes a frame over the 40
  // frames.
  EXPECT_LT(text.size(), 600u) << "only the changes are written:\n" << text;

  ReplayInput replay;
  std::string error;
  ASSERT_TRUE(replay.Load(path, error)) << error;
  EXPECT_EQ(replay.seed(), 77u);
  EXPECT_EQ(replay.screenWidth(), 540);
  EXPECT_EQ(replay.frames(), 40);
  // Declared after replay and so destroyed before it: the engine is given a bare pointer to the
  // backend, which must outlive it.
  Engine e;
  e.System<InputSystem>().SetBackend(&replay);
  for (int f = 0; f < 40; ++f) {
    ASSERT_FALSE(replay.finished());
    // One NextDeltaTime for each Frame, in this order, keeps the replayed times in step with the
    // replayed input.
    e.Frame(replay.NextDeltaTime());
    EXPECT_EQ(Now(e), seen[static_cast<size_t>(f)]) << "frame " << f;
    // Exact equality on floats: 1/60 and 1/30 must survive being written as text and read back.
    EXPECT_EQ(e.clock().deltaTime, times[static_cast<size_t>(f)]) << "frame " << f;
  }
  EXPECT_TRUE(replay.finished());
}

// Every pointer button and every key, each held over frames of its own: the replay holds each
// channel exactly when the recorded run did (a key never comes back as a button, nor the reverse).
TEST(InputRecording, EveryButtonAndKeyComesBackOnItsOwnChannel) {
  testutil::TempDir dir;
  const std::string path = dir / "keys.input";
  constexpr int kChannels = InputEvents::kChannelCount;
  // The code below takes channels as buttons first and keys after them, turning channel c into key
  // c - kPointerButtonCount. A channel of some third kind would break that mapping, so the test
  // stops here.
  ASSERT_EQ(kChannels, kPointerButtonCount + kKeyCount);
  // With n channels, the last goes down at frame 2n - 1 and up at 2n + 2, so the final frame, 2n +
  // 3, has every channel up again.
  const int frames = 2 * kChannels + 4;
  std::vector<std::vector<bool>> seen;
  auto held = [&](Engine& e) {
    std::vector<bool> h;
    for (int c = 0; c < kChannels; ++c) h.push_back(e.System<InputSystem>().events().held(c));
    return h;
  };
  {
    Engine e;
    ScriptedInput& script = e.System<InputSystem>().Scripted();
    ASSERT_TRUE(e.System<InputRecorder>().Open(path, 1, 540, 960));
    for (int f = 0; f < frames; ++f) {
      // Channel c is held from frame 2c + 1 for three frames: neighbours overlap by one.
      for (int c = 0; c < kChannels; ++c) {
        const int from = 2 * c + 1;
        // Only the two edges are sent, and the script keeps the state in between. Channel 0 goes
        // down at frame 1 and up at 4, channel 1 down at 3 and up at 6, so both are held in frame
        // 3.
        if (f != from && f != from + 3) continue;
        const bool down = f == from;
        if (c < kPointerButtonCount)
          script.SetButton(c, down);
        else
          script.SetKey(static_cast<Key>(c - kPointerButtonCount), down);
      }
      e.Frame(1.f / 60.f);
      seen.push_back(held(e));
    }
  }
  // Checks the recorded run itself, at the middle of each channel's three frames. Without it, a
  // run in which nothing was ever held would match an equally empty replay and pass.
  for (int c = 0; c < kChannels; ++c) {
    EXPECT_TRUE(seen[static_cast<size_t>(2 * c + 2)][static_cast<size_t>(c)]) << "channel " << c;
  }
  ReplayInput replay;
  std::string error;
  ASSERT_TRUE(replay.Load(path, error)) << error;
  Engine e;
  e.System<InputSystem>().SetBackend(&replay);
  for (int f = 0; f < frames; ++f) {
    e.Frame(replay.NextDeltaTime());
    // Compares all the channels at once, so a press that comes back on a wrong channel fails as
    // well as one that is lost.
    EXPECT_EQ(held(e), seen[static_cast<size_t>(f)]) << "frame " << f;
  }
}

TEST(InputRecording, PausedFramesAreNotRecorded) {
  testutil::TempDir dir;
  const std::string path = dir / "run.input";
  {
    Engine e;
    e.System<InputSystem>().Scripted();
    ASSERT_TRUE(e.System<InputRecorder>().Open(path, 1, 10, 10));
    e.Frame(0.02f);
    e.SetPaused(true);
    for (int i = 0; i < 5; ++i) e.Frame(0.02f);
    e.SetPaused(false);
    e.Frame(0.02f);
    // Seven frames were run, five of them paused. The count is read while the recorder is still
    // open; the end line is checked after the engine is gone.
    EXPECT_EQ(e.System<InputRecorder>().frames(), 2);
  }
  EXPECT_NE(testutil::ReadBytes(path).find("end 2\n"), std::string::npos);
}

TEST(InputRecording, AnUnwritablePathIsRefused) {
  Engine e;
  EXPECT_FALSE(e.System<InputRecorder>().Open("/nonexistent-dir/x.input", 1, 10, 10));
}

TEST(InputRecording, DamagedFilesAreRefusedWithTheirFault) {
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {"", "not an input recording"},
      {"shaverun-input 2\nseed 1\nscreen 5 5\nend 0\n", "not an input recording"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 b 0 1\n", "no end line"},
      {"shaverun-input 1\nscreen 5 5\nend 0\n", "seed or the screen size is missing"},
      {"shaverun-input 1\nseed 1\nscreen 0 5\nend 0\n", "line 3: bad screen size"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n3 b 0 1\n2 b 0 0\nend 4\n", "line 5: frames out"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 b 7 1\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 k 0 2\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 dt -1\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 p 1\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 p 1 2 3\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\nx1 b 0 1\nend 1\n", "line 4: unknown record"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n9 b 0 1\nend 3\n", "line 5: bad frame count"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n3 b 0 1\nend 3\n", "line 5: bad frame count"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\nend 3\n0 b 0 1\n", "line 5: text after the end"},
      // Numbers as the command line takes them: whole, in range, nothing after them.
      {"shaverun-input 1\nseed -1\nscreen 5 5\nend 0\n", "line 2: bad seed"},
      {"shaverun-input 1\nseed 18446744073709551616\nscreen 5 5\nend 0\n", "line 2: bad seed"},
      {"shaverun-input 1\nseed 12x\nscreen 5 5\nend 0\n", "line 2: bad seed"},
      {"shaverun-input 1\nseed 1 2\nscreen 5 5\nend 0\n", "line 2: bad seed"},
      {"shaverun-input 1\nseed 1\nseed 2\nscreen 5 5\nend 0\n", "line 3: a second seed"},
      {"shaverun-input 1\nseed 1\nscreen 5 5px\nend 0\n", "line 3: bad screen size"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\nend 3junk\n", "line 4: bad frame count"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\nend 99999999999\n", "line 4: bad frame count"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0x b 0 1\nend 1\n", "line 4: unknown record"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n-1 b 0 1\nend 1\n", "line 4: unknown record"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 b 0 1x\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 p 1 nan\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 p 1 2e99\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\n0 dt 0.01s\nend 1\n", "line 4: malformed change"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\nprogress -1 0\nend 0\n", "line 4: bad starting"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\nprogress 1\nend 0\n", "line 4: bad starting"},
      {"shaverun-input 1\nseed 1\nscreen 5 5\nprogress 1 2\nprogress 1 2\nend 0\n",
       "line 5: a second starting progress"},
  };
  testutil::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir / "bad.input";
    testutil::WriteBytes(path, c.text);
    // A fresh replay and error string for each row, so a message left by the previous row cannot
    // satisfy this one.
    ReplayInput replay;
    std::string error;
    EXPECT_FALSE(replay.Load(path, error)) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << " gave: " << error;
  }
  ReplayInput replay;
  std::string error;
  EXPECT_FALSE(replay.Load(dir / "missing.input", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// The starting progress goes into the file and comes back; a file without it (an older one)
// still loads, with a warning.
TEST(InputRecording, TheStartingProgressIsRecordedAndOlderFilesStillLoad) {
  testutil::TempDir dir;
  const std::string path = dir / "run.input";
  {
    Engine e;
    e.System<InputSystem>().Scripted();
    ASSERT_TRUE(e.System<InputRecorder>().Open(path, 5, 540, 960, RecordedProgress{3, 250}));
    e.Frame(1.f / 60.f);
  }
  // The newlines on both sides make sure that the progress stands on a line of its own.
  EXPECT_NE(testutil::ReadBytes(path).find("\nprogress 3 250\n"), std::string::npos);
  ReplayInput replay;
  std::string error;
  ASSERT_TRUE(replay.Load(path, error)) << error;
  // Asserted first because the next line dereferences it.
  ASSERT_TRUE(replay.progress());
  EXPECT_EQ(*replay.progress(), (RecordedProgress{3, 250}));
  EXPECT_TRUE(replay.warnings().empty());
  testutil::WriteBytes(path, "shaverun-input 1\nseed 1\nscreen 5 5\n0 b 0 1\nend 9\n");
  // Loads into the same object on purpose: the progress 3, 250 of the first file must not linger
  // when the second has none.
  ASSERT_TRUE(replay.Load(path, error)) << error;
  EXPECT_FALSE(replay.progress());
  ASSERT_EQ(replay.warnings().size(), 1u);
  EXPECT_NE(replay.warnings()[0].find("progress"), std::string::npos);
  // The last change is at frame 0, yet the idle frames up to the end line still count.
  EXPECT_EQ(replay.frames(), 9);
}

// An end line a year of frames away is cut back to the idle time the file's input allows.
TEST(InputRecording, AnEndFarBeyondTheInputIsCutBack) {
  testutil::TempDir dir;
  const std::string path = dir / "run.input";
  // The count is the largest 32-bit signed integer, so it still parses as a number and is
  // shortened, not refused. The progress line keeps the missing-progress warning away, leaving the
  // cut as the only one.
  testutil::WriteBytes(path,
                       "shaverun-input 1\nseed 1\nscreen 5 5\nprogress 0 0\n40 b 0 1\n"
                       "end 2147483647\n");
  ReplayInput replay;
  std::string error;
  ASSERT_TRUE(replay.Load(path, error)) << error;
  // The last change is at frame 40, so frames 0 to 40 make 41, and the idle allowance is added
  // after them.
  EXPECT_EQ(replay.frames(), 41 + ReplayInput::kMaxIdleFrames);
  ASSERT_EQ(replay.warnings().size(), 1u);
  EXPECT_NE(replay.warnings()[0].find("2147483647"), std::string::npos);
  testutil::WriteBytes(path, "shaverun-input 1\nseed 1\nscreen 5 5\nprogress 0 0\nend 36000\n");
  ASSERT_TRUE(replay.Load(path, error)) << error;
  // No input at all here, so the whole length is idle and must fit within the allowance. The
  // warning from the first load has to be gone as well.
  EXPECT_EQ(replay.frames(), 36000) << "ten minutes of idle frames are a recording's own";
  EXPECT_TRUE(replay.warnings().empty());
}

}  // namespace
}  // namespace eng
