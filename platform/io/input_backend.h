// Input devices as the engine sees them: the keys it knows, and the small interface through which
// a backend (the GLFW window, ScriptedInput for tests and the autoplay) reports device changes.
//
// A backend is polled once per frame, at the start of the frame, and reports through InputEvents
// every pointer-button and key change since the previous poll, in the order they happened, plus
// the latest pointer position. It may also report between polls (from window callbacks) through
// InputSystem::events(). Positions are in pixels with the origin at the bottom-left corner.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/math.h"

namespace eng {

enum class Key : uint8_t { R, S, Left, Right, Up, Down, Space, Escape, Enter, M, F5, Count };
inline constexpr int kKeyCount = static_cast<int>(Key::Count);
// Pointer buttons 0 (primary: left mouse button or a finger), 1 (right), 2 (middle).
inline constexpr int kPointerButtonCount = 3;

// The latched device state of one frame plus the changes waiting for later frames. Each button and
// key has its own short queue, and a frame takes at most one change from each queue: a press and a
// release that both arrive between two frames give one frame with the press (held) and the next
// frame with the release, so a quick tap is never lost and "pressed this frame" always comes with
// "held". Repeated reports of the state already queued are ignored.
class InputEvents {
 public:
  // Reporting, for backends. Buttons outside 0..kPointerButtonCount-1 are ignored.
  void PointerButton(int button, bool down);
  void PointerMoved(Vec2 pixels) { pointer_ = pixels; }
  void KeyChanged(Key key, bool down);

  // The state latched for the current frame.
  bool held(int channel) const { return channels_[channel].held; }
  bool pressed(int channel) const { return channels_[channel].pressed; }
  bool released(int channel) const { return channels_[channel].released; }
  Vec2 pointer() const { return pointer_; }

  // Channel index of a button or key.
  static constexpr int kChannelCount = kPointerButtonCount + kKeyCount;
  static int ButtonChannel(int button) { return button; }
  static int KeyChannel(Key key) { return kPointerButtonCount + static_cast<int>(key); }

  // Starts a new frame: clears this frame's presses and releases and takes at most one queued
  // change per channel. Called by InputSystem after polling the backend.
  void Latch();
  // Forgets every queued change; whatever is held is released in the next frame (a backend swap,
  // a lost window focus).
  void Clear();

 private:
  static constexpr int kQueueCapacity = 8;  // even, so a full queue always ends on a release
  struct Channel {
    std::array<bool, kQueueCapacity> queue{};
    uint8_t head = 0;
    uint8_t count = 0;
    bool held = false;
    bool pressed = false;
    bool released = false;
  };
  void Report(int channel, bool down);

  std::array<Channel, kChannelCount> channels_{};
  Vec2 pointer_{0.f, 0.f};
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Once per frame, before the frame's state is latched: report what changed since the last call.
  virtual void Poll(InputEvents& events) = 0;
};

}  // namespace eng
