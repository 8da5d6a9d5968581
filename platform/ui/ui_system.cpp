#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/io/input.h"
#include "platform/render/render_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"

namespace eng {

UiSystem::UiSystem() {
  canvases_.reserve(8);
  drawList_.reserve(256);
  buttons_.reserve(32);
  // With a context already there, the overlay's program is made now rather than in a frame.
  Engine* e = Engine::Current();
  RenderSystem* rs = e ? e->FindSystem<RenderSystem>() : nullptr;
  if (rs && rs->contextReady()) renderer_ = std::make_unique<UiRenderer>();
}

UiSystem::~UiSystem() = default;

void UiSystem::AddCanvas(Canvas* c) {
  for (auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.push_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

void UiSystem::Run(Stage stage, float) {
  if (stage == Stage::BeginFrame) {
    Layout();
    HandlePointer();
  } else if (stage == Stage::Draw) {
    Engine* e = Engine::Current();
    RenderSystem* rs = e ? e->FindSystem<RenderSystem>() : nullptr;
    if (!rs || !rs->contextReady()) {
      // The context is gone (or never was): its GL objects went with it. Nothing is drawn, so
      // the layout waits for the next frame's first stage.
      if (renderer_) renderer_->Abandon();
      renderer_.reset();
      return;
    }
    // Handlers and the frame's updates may have changed anything since BeginFrame.
    Layout();
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    const UiGeometry& geometry = BuildGeometry();
    const int draws = renderer_->Draw(geometry, Screen::width(), Screen::height());
    rs->AddDrawStats(draws, static_cast<int64_t>(geometry.vertices().size() / 3));
  }
}

void UiSystem::Layout() {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  // Insertion sort: stable, and no allocation for the few canvases there are.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
      std::swap(canvases_[j - 1], canvases_[j]);
  drawList_.clear();
  buttons_.clear();
  for (auto& r : canvases_) {
    Canvas* c = r.get();
    if (!c->isActiveAndEnabled()) continue;
    c->UpdateLayout();
    Visit(c->transform());
  }
  Button* pressed = pressed_.get();
  for (Button* b : buttons_) b->UpdateTint(b == pressed);
}

void UiSystem::Visit(Transform& t) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy() || go.destroyed()) return;
  if (auto* rt = go.GetComponent<RectTransform>()) rt->Sync();
  const size_t first = drawList_.size();
  go.GetComponents<Graphic>(drawList_);
  drawList_.erase(std::remove_if(drawList_.begin() + static_cast<std::ptrdiff_t>(first),
                                 drawList_.end(), [](Graphic* g) { return !g->enabled(); }),
                  drawList_.end());
  go.GetComponents<Button>(buttons_);
  for (Transform* child : t.children()) {
    if (child->gameObject().GetComponent<Canvas>()) continue;  // drawn as a canvas of its own
    Visit(*child);
  }
}

Graphic* UiSystem::Raycast(Vec2 pixels) const {
  for (size_t i = drawList_.size(); i-- > 0;) {
    Graphic* g = drawList_[i];
    if (g->raycastTarget && g->rectTransform().ContainsScreenPoint(pixels)) return g;
  }
  return nullptr;
}

Button* UiSystem::ButtonAt(Vec2 pixels) const {
  Graphic* g = Raycast(pixels);
  return g ? g->gameObject().GetComponentInParent<Button>() : nullptr;
}

void UiSystem::HandlePointer() {
  const Vec2 pos = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    Button* b = ButtonAt(pos);
    pressed_ = b && b->IsInteractable() ? b : nullptr;
  }
  if (Input::GetMouseButtonUp(0)) {
    Button* p = pressed_.get();
    pressed_.Reset();
    if (p && p->IsInteractable() && ButtonAt(pos) == p) p->Click();
  }
}

const UiGeometry& UiSystem::BuildGeometry() {
  geometry_.Clear();
  for (Graphic* g : drawList_) g->Populate(geometry_);
  return geometry_;
}

}  // namespace eng
