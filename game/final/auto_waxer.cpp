#include "game/final/auto_waxer.h"

#include <algorithm>

#include "game/final/leg_final.h"
#include "platform/core/scene.h"
#include "platform/core/screen.h"
#include "platform/io/scripted_input.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace game {

float AutoWaxer::SwipeLength(int height) const {
  return std::max(swipePixels, kSwipeShare * static_cast<float>(height));
}

void AutoWaxer::Hold(eng::Vec2 at) {
  script_->SetPointer(true, at);
  held_ = true;
}

void AutoWaxer::Release() {
  if (!held_) return;
  script_->SetPointer(false, pressAt);
  held_ = false;
}

void AutoWaxer::Run(eng::Stage stage, float) {
  if (stage != eng::Stage::BeginFrame || !script_) return;
  eng::Engine* engine = eng::Engine::Current();
  const eng::Scene* scene = engine ? engine->activeScene() : nullptr;
  const LegFinal* f = scene ? scene->FindObjectOfType<LegFinal>() : nullptr;
  if (!f || !f->active) {
    Release();
    swipeFrame_ = 0;
    return;
  }
  if (!f->peel) {
    const eng::SkinnedMeshRenderer* wax = f->wax.get();
    if (!wax) return;
    // Far end first, then the near end; the stage's own threshold decides when it is done.
    const bool farCovered = wax->GetBlendShapeWeight(LegFinal::kShapeForward) > 99.f;
    if (!held_)
      Hold(pressAt);  // the press frame only records where the drag starts
    else
      Hold(pressAt + eng::Vec2(0.f, farCovered ? -dragPixels : dragPixels));
    return;
  }
  // The peel: press, then one frame later the finger is well up the screen.
  if (!held_) {
    Hold(pressAt);
    swipeFrame_ = 0;
  } else if (++swipeFrame_ >= 2) {
    Hold(pressAt + eng::Vec2(0.f, SwipeLength(eng::Screen::height())));
  }
}

}  // namespace game
