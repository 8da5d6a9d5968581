// UiSystem: the engine-wide UI system. In Stage::BeginFrame (after input has latched) it lays
// out every enabled Canvas of the active scene and delivers pointer presses to Buttons; in
// Stage::Draw, order 100 (after the 3D scene), it lays them out again and draws them as an
// overlay when a GL context exists (the RenderSystem says so), and does nothing headless. Canvases register
// themselves while enabled. Drawing order: canvases by sortingOrder, then each canvas's hierarchy
// depth first, parents before children, siblings in order; later elements are on top.
// Depends on io (Input) and render (RenderSystem tells whether a context exists).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_geometry.h"

namespace eng {

class Button;
class Canvas;
class Graphic;
class Transform;
class UiRenderer;

class UiSystem : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);

  void Run(Stage stage, float dt) override;
  int order() const override { return 100; }

  // Lays out the canvases and lists their visible graphics and buttons.
  void Layout();
  // The topmost graphic catching the pointer at a screen point, or null (after Layout).
  Graphic* Raycast(Vec2 pixels) const;
  // Graphics in drawing order, as of the last Layout.
  const std::vector<Graphic*>& drawList() const { return drawList_; }
  // The overlay's triangles for the current layout.
  const UiGeometry& BuildGeometry();
  // The button the pointer went down on and has not yet been released, or null.
  Button* pressedButton() const { return pressed_.get(); }

 private:
  void Visit(Transform& t);
  void HandlePointer();
  Button* ButtonAt(Vec2 pixels) const;

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Graphic*> drawList_;
  std::vector<Button*> buttons_;
  Ref<Button> pressed_;
  UiGeometry geometry_;
  std::unique_ptr<UiRenderer> renderer_;
};

}  // namespace eng
