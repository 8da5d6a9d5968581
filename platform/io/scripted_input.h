// ScriptedInput: an InputBackend driven from code, for tests, --headless runs and the autoplay.
// Calls made between two frames are handed to the input system, in order, at the next frame's
// start; what the frame sees follows InputEvents' rules (one change per button or key a frame).
//
//   script.SetPointer(true, {270, 480});   // next frame: GetMouseButtonDown(0), GetMouseButton(0)
//   script.SetPointer(false, {270, 480});  // the frame after: GetMouseButtonUp(0)
//   script.PressKey(Key::R);               // down in the next frame, up in the one after
#pragma once

#include <vector>

#include "platform/io/input_backend.h"

namespace eng {

class ScriptedInput : public InputBackend {
 public:
  ScriptedInput();

  // The primary pointer: held or not, at `pixels` (origin bottom-left).
  void SetPointer(bool held, Vec2 pixels);
  void MovePointer(Vec2 pixels);
  void SetButton(int button, bool held);
  // Press and release the primary pointer at `pixels` before the next frame.
  void Tap(Vec2 pixels);
  void SetKey(Key key, bool held);
  // Press and release `key` before the next frame.
  void PressKey(Key key);

  void Poll(InputEvents& events) override;

 private:
  enum class Op : uint8_t { Move, Button, Key };
  struct Event {
    Op op;
    int index;
    bool down;
    Vec2 pos;
  };
  std::vector<Event> pending_;
};

}  // namespace eng
