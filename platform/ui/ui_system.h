// UiSystem: the engine-wide UI system. In Stage::BeginFrame (after input has latched) it lays
// out every enabled Canvas of the active scene and delivers pointer presses to Buttons; in
// Stage::Draw, order 100 (after the 3D scene), it lays them out again and draws them as an
// overlay when a GL context exists (the RenderSystem says so), and does nothing headless. Canvases
// register themselves while enabled. Drawing order: canvases by sortingOrder, then each canvas's
// hierarchy depth first, parents before children, siblings in order; later elements are on top. The
// lists of elements, graphics and buttons are gathered again only after a change to them (an
// element, graphic, button or canvas enabled or disabled, which activating, deactivating, creating
// and destroying objects do; a parent changed; another scene); in between, a layout only keeps the
// listed elements' positions in step with their parents' rectangles. Depends on io (Input) and
// render (RenderSystem tells whether a context exists).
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
class RectTransform;
class Scene;
class Transform;
class UiRenderer;

class UiSystem : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  // UI elements, graphics and buttons call this when they are enabled or disabled.
  static void ElementsChanged();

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
  void Gather();
  void Forget();
  // Marks a walk over the lists, during which they are not emptied.
  struct Walk {
    explicit Walk(UiSystem& s);
    ~Walk();
    UiSystem& s_;
  };
  void Visit(Transform& t);
  void HandlePointer();
  Button* ButtonAt(Vec2 pixels) const;

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Graphic*> drawList_;
  std::vector<Button*> buttons_;
  std::vector<RectTransform*> rects_;  // every listed element, parents first
  bool changed_ = true;                // the lists above need gathering again
  const Scene* scene_ = nullptr;       // the scene they were gathered from
  int walking_ = 0;
  bool gathering_ = false;
  Ref<Button> pressed_;
  UiGeometry geometry_;
  std::unique_ptr<UiRenderer> renderer_;
};

}  // namespace eng
