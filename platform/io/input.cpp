/*
 * Answers input queries from the latched state of the current engine's InputSystem, looked up anew
 * on each call. Button and key queries test the state pointer, then the range, and only then form
 * a channel index, because InputEvents indexes its channel array unchecked.
 */
#include "platform/io/input.h"

#include "platform/core/engine.h"
#include "platform/io/input_system.h"

namespace eng {

namespace {
// Null without a current engine or an InputSystem in it; the queries then answer false or (0, 0).
const InputEvents* State() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  InputSystem* s = e->FindSystem<InputSystem>();
  return s ? &s->events() : nullptr;
}

bool ValidButton(int button) { return button >= 0 && button < kPointerButtonCount; }
// Key has an unsigned underlying type, so the upper bound is enough.
bool ValidKey(Key key) { return key < Key::Count; }
}  // namespace

bool Input::GetMouseButtonDown(int button) {
  const InputEvents* s = State();
  return s && ValidButton(button) && s->pressed(InputEvents::ButtonChannel(button));
}
bool Input::GetMouseButton(int button) {
  const InputEvents* s = State();
  return s && ValidButton(button) && s->held(InputEvents::ButtonChannel(button));
}
bool Input::GetMouseButtonUp(int button) {
  const InputEvents* s = State();
  return s && ValidButton(button) && s->released(InputEvents::ButtonChannel(button));
}
Vec2 Input::mousePosition() {
  const InputEvents* s = State();
  return s ? s->pointer() : Vec2(0.f, 0.f);
}
bool Input::GetKeyDown(Key key) {
  const InputEvents* s = State();
  return s && ValidKey(key) && s->pressed(InputEvents::KeyChannel(key));
}
bool Input::GetKey(Key key) {
  const InputEvents* s = State();
  return s && ValidKey(key) && s->held(InputEvents::KeyChannel(key));
}
bool Input::GetKeyUp(Key key) {
  const InputEvents* s = State();
  return s && ValidKey(key) && s->released(InputEvents::KeyChannel(key));
}

}  // namespace eng
