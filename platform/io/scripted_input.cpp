/*
 * Queues scripted pointer, button and key changes and replays them in call order into the event
 * sink when polled.
 */
#include "platform/io/scripted_input.h"

namespace eng {

ScriptedInput::ScriptedInput() { pending_.reserve(64); }

void ScriptedInput::SetPointer(bool held, Vec2 pixels) {
  // The move is queued first, so the button change is replayed with the pointer already at its new
  // place.
  MovePointer(pixels);
  SetButton(0, held);
}

void ScriptedInput::MovePointer(Vec2 pixels) { pending_.push_back({Op::Move, 0, false, pixels}); }

void ScriptedInput::SetButton(int button, bool held) {
  pending_.push_back({Op::Button, button, held, {}});
}

void ScriptedInput::Tap(Vec2 pixels) {
  MovePointer(pixels);
  SetButton(0, true);
  SetButton(0, false);
}

void ScriptedInput::SetKey(Key key, bool held) {
  pending_.push_back({Op::Key, static_cast<int>(key), held, {}});
}

void ScriptedInput::PressKey(Key key) {
  SetKey(key, true);
  SetKey(key, false);
}

void ScriptedInput::Poll(InputEvents& events) {
  for (const Event& e : pending_) {
    switch (e.op) {
      case Op::Move:
        events.PointerMoved(e.pos);
        break;
      case Op::Button:
        events.PointerButton(e.index, e.down);
        break;
      case Op::Key:
        events.KeyChanged(static_cast<Key>(e.index), e.down);
        break;
    }
  }
  // Each change is delivered once; clearing keeps the capacity, so later frames seldom allocate.
  pending_.clear();
}

}  // namespace eng
