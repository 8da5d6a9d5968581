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
  rects_.reserve(256);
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
  Forget();
}

void UiSystem::RemoveCanvas(Canvas* c) {
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
  Forget();
}

void UiSystem::ElementsChanged() {
  if (Engine* e = Engine::Current())
    if (UiSystem* s = e->FindSystem<UiSystem>()) s->Forget();
}

void UiSystem::Forget() {
  // Called before anything listed is freed: the lists never hold a pointer to a freed element.
  // While they are being walked (an element added from within), they are emptied afterwards.
  changed_ = true;
  if (walking_ > 0) return;
  drawList_.clear();
  buttons_.clear();
  rects_.clear();
}

UiSystem::Walk::Walk(UiSystem& s) : s_(s) { ++s_.walking_; }
UiSystem::Walk::~Walk() {
  if (--s_.walking_ == 0 && s_.changed_ && !s_.gathering_) s_.Forget();
}

void UiSystem::Run(Stage stage, float) {
  if (stage == Stage::BeginFrame) {
    Layout();
    HandlePointer();
  } else if (stage == Stage::Draw) {
    Engine* e = Engine::Current();
    RenderSystem* rs = e ? e->FindSystem<RenderSystem>() : nullptr;
    if (!rs || !rs->contextReady()) {
      // The context is gone (or never was): its GL objects went with it. Nothing is drawn; the
      // lists are only brought up to date after a change, for whoever reads them between frames.
      if (renderer_) renderer_->Abandon();
      renderer_.reset();
      if (changed_) Layout();
      return;
    }
    // Handlers and the frame's updates may have changed anything since BeginFrame.
    Layout();
    if (rs->frameSkipped()) return;  // the scene was not drawn either (the GPU is behind)
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    const UiGeometry& geometry = BuildGeometry();
    const int draws = renderer_->Draw(geometry, Screen::width(), Screen::height());
    rs->AddDrawStats(draws, static_cast<int64_t>(geometry.vertices().size() / 3));
  }
}

void UiSystem::Layout() {
  if (std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; }) > 0) changed_ = true;
  // Insertion sort: stable, and no allocation for the few canvases there are.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j) {
      std::swap(canvases_[j - 1], canvases_[j]);
      changed_ = true;
    }
  Engine* e = Engine::Current();
  const Scene* scene = e ? e->activeScene() : nullptr;
  if (scene != scene_) {
    scene_ = scene;
    changed_ = true;
  }
  if (!changed_) {
    for (auto& r : canvases_)
      if (r->isActiveAndEnabled()) r->UpdateLayout();
    // A listed element moved to another parent changes the lists: gathered again.
    for (RectTransform* rt : rects_)
      if (rt->Sync()) changed_ = true;
  }
  if (changed_) Gather();
  Walk walk(*this);
  Button* pressed = pressed_.get();
  for (Button* b : buttons_) b->UpdateTint(b == pressed);
}

void UiSystem::Gather() {
  changed_ = false;
  drawList_.clear();
  buttons_.clear();
  rects_.clear();
  gathering_ = true;
  {
    Walk walk(*this);
    for (auto& r : canvases_) {
      Canvas* c = r.get();
      if (!c->isActiveAndEnabled()) continue;
      c->UpdateLayout();
      Visit(c->transform());
    }
  }
  gathering_ = false;
}

void UiSystem::Visit(Transform& t) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy() || go.destroyed()) return;
  if (auto* rt = go.GetComponent<RectTransform>()) {
    rt->Sync();
    rects_.push_back(rt);
  }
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
  Walk walk(const_cast<UiSystem&>(*this));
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
  Walk walk(*this);
  for (Graphic* g : drawList_) g->Populate(geometry_);
  return geometry_;
}

}  // namespace eng
