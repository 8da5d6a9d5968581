// InputSystem: the engine-wide system that latches the input state once per frame, first thing in
// Stage::BeginFrame, from one InputBackend. Input (input.h) reads what it latched.
//
//   auto& input = engine.System<InputSystem>();
//   input.SetBackend(&window);          // not owned; or:
//   ScriptedInput& script = input.Scripted();  // owned, for tests, --headless and the autoplay
#pragma once

#include <memory>

#include "platform/core/engine.h"
#include "platform/io/input_backend.h"

namespace eng {

class ScriptedInput;

class InputSystem : public EngineSystem {
 public:
  InputSystem();
  ~InputSystem() override;

  // Uses `backend` from the next frame on; it is not owned and must outlive its use (or be
  // replaced, e.g. by SetBackend(nullptr), first). Anything held is released.
  void SetBackend(InputBackend* backend);
  InputBackend* backend() const { return backend_; }
  // Makes an owned ScriptedInput the backend (the same one on every call) and returns it.
  ScriptedInput& Scripted();

  // The latched state, and the sink that backends may also report to between polls.
  InputEvents& events() { return events_; }
  const InputEvents& events() const { return events_; }

  void Run(Stage stage, float dt) override;
  int order() const override { return -1000; }  // before every other BeginFrame system

 private:
  InputBackend* backend_ = nullptr;
  std::unique_ptr<ScriptedInput> scripted_;
  InputEvents events_;
};

}  // namespace eng
