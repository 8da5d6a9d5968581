// A scene with a canvas (1080 x 1920 reference, matching width) on a screen of a chosen size,
// scripted input and the UI system, for the UI tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/screen.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);
    engine.SetScene(std::make_unique<Scene>("ui"));
    input = &engine.System<InputSystem>().Scripted();
    GameObject* root = scene().CreateObject("Canvas");
    canvas = root->AddComponent<Canvas>();
    engine.Step();
  }
  void TearDown() override { Screen::SetSize(540, 960); }
  Scene& scene() { return *engine.activeScene(); }
  Transform* root() { return &canvas->transform(); }
  UiSystem& ui() { return engine.System<UiSystem>(); }

  Engine engine;
  ScriptedInput* input = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace eng
