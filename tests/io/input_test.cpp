/*
 * Drives the input system with a ScriptedInput backend and checks what the static Input queries
 * answer after each engine step. Reports made between two steps are queued, and a step latches at
 * most one press or release per button or key, so a quick tap is spread over two frames. The tests
 * therefore script first, step, then look. The last one does without an InputSystem altogether.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/io/input.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"

namespace eng {
namespace {

// What one frame saw of the primary pointer: D(own), H(eld), U(p), '.' for none of them.
std::string Seen() {
  // A press frame reads "DH.", as the button is both down and held, and a release frame reads
  // "..U", as it is no longer held.
  std::string s;
  s += Input::GetMouseButtonDown(0) ? 'D' : '.';
  s += Input::GetMouseButton(0) ? 'H' : '.';
  s += Input::GetMouseButtonUp(0) ? 'U' : '.';
  return s;
}

// A row of the pointer table: what is scripted before each frame and what each frame must see.
struct PointerCase {
  const char* name;
  // Scripted before each frame; frames with no entry script nothing.
  std::vector<std::function<void(ScriptedInput&)>> before;
  // May be longer than before: the extra frames let queued transitions drain.
  std::vector<std::string> frames;  // Seen() after each frame
};

class InputTest : public ::testing::Test {
 protected:
  // The order of these members matters: each reference is initialised from the member above it.
  Engine engine;
  InputSystem& system = engine.System<InputSystem>();
  ScriptedInput& script = system.Scripted();
};

TEST_F(InputTest, PointerTransitionsArriveOnePerFrame) {
  auto press = [](ScriptedInput& s) { s.SetPointer(true, {10, 20}); };
  auto release = [](ScriptedInput& s) { s.SetPointer(false, {10, 20}); };
  auto tap = [](ScriptedInput& s) { s.Tap({10, 20}); };
  auto none = [](ScriptedInput&) {};
  const std::vector<PointerCase> cases = {
      {"press, hold, release", {press, none, release, none}, {"DH.", ".H.", "..U", "..."}},
      {"press and release between two frames", {tap, none, none}, {"DH.", "..U", "..."}},
      {"release and press again between two frames",
       {press,
        [](ScriptedInput& s) {
          // The button is held already, so the release takes one frame and the new press waits for
          // the next.
          s.SetPointer(false, {});
          s.SetPointer(true, {});
        },
        none},
       {"DH.", "..U", "DH."}},
      {"repeated reports of the same state count once",
       {[](ScriptedInput& s) {
          s.SetPointer(true, {});
          s.SetPointer(true, {});
        },
        release},
       {"DH.", "..U"}},
      {"two taps between frames are two taps",
       {[](ScriptedInput& s) {
          s.Tap({});
          s.Tap({});
        },
        none, none, none, none},
       {"DH.", "..U", "DH.", "..U", "..."}},
      {"a flood of taps still ends released",
       {[](ScriptedInput& s) {
         // 50 taps are 100 transitions, yet only four taps come through before the frames fall
         // quiet. What is dropped must not leave the button held.
         for (int i = 0; i < 50; ++i) s.Tap({});
       }},
       {"DH.", "..U", "DH.", "..U", "DH.", "..U", "DH.", "..U", "...", "..."}},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one engine, and some end with the button held or, like the flood, after many
    // reports. Clearing and stepping once keeps that out of the next case.
    system.events().Clear();
    engine.Step();  // a clean frame: nothing held
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      if (i < c.before.size()) c.before[i](script);
      engine.Step();
      seen.push_back(Seen());
    }
    EXPECT_EQ(seen, c.frames);
  }
}

TEST_F(InputTest, KeysFollowTheSameRulesIndependently) {
  script.PressKey(Key::R);
  // Left is only set down, so it stays held on the second step, while R, pressed with PressKey, is
  // released by itself.
  script.SetKey(Key::Left, true);
  engine.Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::R));
  EXPECT_TRUE(Input::GetKey(Key::R));
  EXPECT_TRUE(Input::GetKeyDown(Key::Left));
  EXPECT_FALSE(Input::GetKeyDown(Key::S));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  engine.Step();
  EXPECT_TRUE(Input::GetKeyUp(Key::R));
  EXPECT_FALSE(Input::GetKey(Key::R));
  EXPECT_FALSE(Input::GetKeyDown(Key::Left));
  EXPECT_TRUE(Input::GetKey(Key::Left));
  script.SetKey(Key::Left, false);
  engine.Step();
  EXPECT_TRUE(Input::GetKeyUp(Key::Left));
  EXPECT_FALSE(Input::GetKey(Key::Left));
}

TEST_F(InputTest, PointerPositionIsTheLatestReported) {
  script.SetPointer(true, {1, 2});
  // Unlike presses, positions are not queued one per frame: the move replaces (1, 2) before the
  // step.
  script.MovePointer({30, 40});
  engine.Step();
  EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
  engine.Step();  // no new report: the position stays
  EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
}

TEST_F(InputTest, OtherButtonsAreSeparateAndOutOfRangeQueriesAreFalse) {
  script.SetButton(1, true);
  script.SetButton(7, true);  // ignored
  engine.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  // Indexes past either end, and the Count value of the key enum, must answer false.
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_FALSE(Input::GetMouseButton(-1));
  EXPECT_FALSE(Input::GetKey(Key::Count));
}

TEST_F(InputTest, SwappingTheBackendReleasesWhatWasHeld) {
  script.SetPointer(true, {});
  engine.Step();
  ScriptedInput other;
  // The new backend never reports a release, so the system has to supply one or the button would
  // stay held for ever.
  system.SetBackend(&other);
  engine.Step();
  EXPECT_EQ(Seen(), "..U");
  // Detached before the test ends, because other is destroyed before the fixture's engine.
  system.SetBackend(nullptr);
  engine.Step();
  EXPECT_EQ(Seen(), "...");
}

// The state is latched before the fixed steps, so FixedUpdate and Update of one frame agree.
struct Recorder : Component {
  std::vector<std::string>* log;
  // Borrows the vector, which belongs to the test.
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  void FixedUpdate() { log->push_back("fixed " + Seen()); }
  void Update() { log->push_back("update " + Seen()); }
};

TEST_F(InputTest, FixedUpdateAndUpdateSeeTheSameFrameState) {
  std::vector<std::string> log;
  engine.SetScene(std::make_unique<Scene>("t"));
  engine.activeScene()->CreateObject("r")->AddComponent<Recorder>(&log);
  // Gets the new scene and object going; what this step logs is dropped so that only the tap's two
  // frames are compared.
  engine.Step();
  log.clear();
  script.Tap({});
  engine.Step();
  engine.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"fixed DH.", "update DH.", "fixed ..U", "update ..U"}));
}

// System<InputSystem>() is not called here, so the queries must fall back to "not pressed" and a
// zero position.
TEST(InputWithoutSystem, NothingIsPressed) {
  Engine engine;
  engine.Step();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetKeyDown(Key::R));
  EXPECT_EQ(Input::mousePosition(), Vec2(0, 0));
}

}  // namespace
}  // namespace eng
