/*
 * Feeds one backend's input into a shared event store and latches it once at the start of each
 * frame.
 */
#include "platform/io/input_system.h"

#include "platform/io/scripted_input.h"

namespace eng {

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

void InputSystem::SetBackend(InputBackend* backend) {
  if (backend == backend_) return;
  backend_ = backend;
  // Nothing held through the old backend may stay down under the new one.
  events_.Clear();
}

ScriptedInput& InputSystem::Scripted() {
  if (!scripted_) scripted_ = std::make_unique<ScriptedInput>();
  SetBackend(scripted_.get());
  return *scripted_;
}

void InputSystem::Run(Stage stage, float) {
  if (stage != Stage::BeginFrame) return;
  if (backend_) backend_->Poll(events_);
  events_.Latch();
}

}  // namespace eng
