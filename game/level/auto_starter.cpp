/*
 * Once a frame, at BeginFrame, picks at most one button and sends a tap at its middle to the
 * scripted input. Run refreshes the cached scene objects through Find, waits until nextTap_, then
 * asks ShopTap for a point and falls back to Waiting when the shop has none. The shop flags and
 * the timer start over whenever the live UIManager has a new instance id, so each start screen
 * gets its own round of taps.
 */
#include "game/level/auto_starter.h"

#include "game/level/razor_shop.h"
#include "game/level/ui_manager.h"
#include "game/presentation/win_panel.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/io/scripted_input.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace game {

namespace {

bool Middle(const eng::Button* btn, eng::Vec2& pixels) {
  if (!btn || !btn->IsInteractable()) return false;
  const eng::RectTransform* rt = btn->GetComponent<eng::RectTransform>();
  if (!rt) return false;
  eng::Vec3 corners[4];
  rt->GetWorldCorners(corners);  // under a canvas, world positions are screen pixels
  // Corners 0 and 2 are taken as a diagonal, so their average is the centre: (100, 40) and (300,
  // 100) give (200, 70).
  pixels = eng::Vec2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
  return true;
}

bool Waiting(const UIManager* ui, const WinPanel* panel, eng::Vec2& pixels) {
  if (ui && Middle(ui->tapToPlayBtn.get(), pixels)) return true;
  eng::Transform* collect = panel ? panel->collect : nullptr;
  if (!collect || collect->localScale().x < 0.9f) return false;  // still growing in
  return Middle(collect->gameObject().GetComponent<eng::Button>(), pixels);
}

// Only what a scene search would find: on an active object, not being destroyed.
template <class T>
T* Live(const eng::Ref<T>& r) {
  T* t = r.get();
  return t && t->gameObject().activeInHierarchy() && !t->gameObject().destroyed() ? t : nullptr;
}

}  // namespace

bool AutoStarter::WaitingButton(const eng::Scene& scene, eng::Vec2& pixels) {
  return Waiting(scene.FindObjectOfType<UIManager>(), scene.FindObjectOfType<WinPanel>(), pixels);
}

void AutoStarter::Find(const eng::Scene& scene) {
  if (&scene != scene_) {
    scene_ = &scene;
    ui_.Reset();
    panel_.Reset();
    shop_.Reset();
  }
  // Searched for while missing (a level scene has both from its start, so this is once).
  if (!ui_) ui_ = scene.FindObjectOfType<UIManager>(true);
  if (!panel_) panel_ = scene.FindObjectOfType<WinPanel>(true);
  if (!shop_) shop_ = scene.FindObjectOfType<RazorShop>(true);
}

bool AutoStarter::ShopTap(const RazorShop& shop, eng::Vec2& pixels) {
  if (shop.IsOpen()) {
    const int cheapest = shop.CheapestAffordable();
    // The flag is set before the button is checked, so one skin at most is tried per screen; later
    // calls go to the close button.
    if (!skinTapped_ && cheapest >= 0 && static_cast<size_t>(cheapest) < shop.cards.size()) {
      skinTapped_ = true;
      return Middle(shop.cards[static_cast<size_t>(cheapest)].button.get(), pixels);
    }
    return Middle(shop.closeButton.get(), pixels);
  }
  if (shopOpened_ || shop.CheapestAffordable() < 0) return false;
  // The flag waits for a usable button, so an open button that can't be pressed yet is tried again
  // next frame.
  if (!Middle(shop.openButton.get(), pixels)) return false;
  shopOpened_ = true;
  return true;
}

void AutoStarter::Run(eng::Stage stage, float) {
  if (stage != eng::Stage::BeginFrame || !script_) return;
  eng::Engine* engine = eng::Engine::Current();
  const eng::Scene* scene = engine ? engine->activeScene() : nullptr;
  if (!scene) return;
  Find(*scene);
  const UIManager* ui = Live(ui_);
  if (!ui) return;
  const double now = engine->clock().time;
  if (ui->GetInstanceID() != screen_) {  // a new (or reloaded) level: let it show first
    screen_ = ui->GetInstanceID();
    nextTap_ = now + delay;
    shopOpened_ = skinTapped_ = false;
  }
  eng::Vec2 at;
  if (now < nextTap_) return;
  const RazorShop* shop = Live(shop_);
  if (!(shop && ShopTap(*shop, at)) && !Waiting(ui, Live(panel_), at)) return;
  script_->Tap(at);
  ++taps_;
  // Only a sent tap moves the timer. With both delays at 1, a screen first seen at 5.0 is tapped
  // from 6.0, then from 7.0 at the earliest; when nothing is waiting, every frame looks again.
  nextTap_ = now + retryAfter;
}

}  // namespace game
