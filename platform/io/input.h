// Input: what game code asks about the pointer and the keyboard. The answers hold for the whole
// current frame (FixedUpdate, Update, LateUpdate alike); InputSystem latches them at the start of
// the frame. With no InputSystem in the current engine nothing is ever pressed.
//
// "Down" holds only in the frame in which the button or key went down, "Up" only in the frame in
// which it went up, and the plain query in every frame in which it is held (a press always comes
// with held; a press and release between two frames arrive in two successive frames).
#pragma once

#include "platform/core/math.h"
#include "platform/io/input_backend.h"

namespace eng {

namespace Input {
bool GetMouseButtonDown(int button);  // 0: the primary pointer (left mouse button, a finger)
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
Vec2 mousePosition();  // pixels, origin at the bottom-left corner of the screen
bool GetKeyDown(Key key);
bool GetKey(Key key);
bool GetKeyUp(Key key);
}  // namespace Input

}  // namespace eng
