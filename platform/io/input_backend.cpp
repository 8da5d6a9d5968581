#include "platform/io/input_backend.h"

namespace eng {

void InputEvents::PointerButton(int button, bool down) {
  if (button < 0 || button >= kPointerButtonCount) return;
  Report(ButtonChannel(button), down);
}

void InputEvents::KeyChanged(Key key, bool down) {
  if (key >= Key::Count) return;
  Report(KeyChannel(key), down);
}

void InputEvents::Report(int index, bool down) {
  Channel& c = channels_[index];
  const bool last = c.count == 0 ? c.held : c.queue[(c.head + c.count - 1) % kQueueCapacity];
  if (down == last) return;
  if (c.count == kQueueCapacity) {
    // Queued changes alternate, so dropping the newest one cancels it against this report and
    // leaves the queue ending in the reported state.
    --c.count;
    return;
  }
  c.queue[(c.head + c.count) % kQueueCapacity] = down;
  ++c.count;
}

void InputEvents::Latch() {
  for (Channel& c : channels_) {
    c.pressed = c.released = false;
    if (c.count == 0) continue;
    const bool down = c.queue[c.head];
    c.head = static_cast<uint8_t>((c.head + 1) % kQueueCapacity);
    --c.count;
    // Queued changes always differ from the state before them, so this is a real change.
    c.held = down;
    (down ? c.pressed : c.released) = true;
  }
}

void InputEvents::Clear() {
  for (Channel& c : channels_) {
    c.head = 0;
    c.count = 0;
    if (c.held) {  // the next frame sees the release
      c.queue[0] = false;
      c.count = 1;
    }
  }
}

}  // namespace eng
