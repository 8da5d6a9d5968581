#include "game/presentation/fog_controller.h"

#include "game/tuning/tuning.h"
#include "platform/render/mesh_renderer.h"

namespace game {

namespace {
constexpr const char* kFogColor = "_FogColor";

eng::Color RainbowColor(float alpha) {
  return {FogController::kRainbowGrey.x, FogController::kRainbowGrey.y,
          FogController::kRainbowGrey.z, alpha};
}

// A tween of one of `fog`'s materials' fog colour, from the colour it has when it starts. The
// getter and setter hold only a handle and a flag, small enough for std::function to keep
// without a heap allocation, so a fade started in the middle of play allocates nothing.
eng::Tween FadeFogColor(FogController& fog, bool rainbow, eng::Color target) {
  const eng::Ref<FogController> self(&fog);
  const auto material = [self, rainbow]() -> eng::Material* {
    const FogController* f = self.get();
    if (!f) return nullptr;
    return (rainbow ? f->fogRainbow : f->fogSimple).get();
  };
  return eng::To(
      [material]() {
        const eng::Material* m = material();
        return m ? m->GetColor(kFogColor) : eng::Color(0.f);
      },
      [material](eng::Color c) {
        if (eng::Material* m = material()) m->SetColor(kFogColor, c);
      },
      target, Tuning().look.fogFadeSeconds);
}
}  // namespace

void FogController::OnEnable() {
  if (fogSimple) fogSimple->SetColor(kFogColor, simpleColor);
  if (fogRainbow) fogRainbow->SetColor(kFogColor, RainbowColor(0.f));
}

void FogController::LateUpdate() {
  const auto show = [](eng::MeshRenderer* plane, const eng::Material* m) {
    if (!plane || !m) return;
    const bool seen = m->GetColor(kFogColor).a > 0.f;
    if (plane->enabled() != seen) plane->SetEnabled(seen);
  };
  show(simplePlane.get(), fogSimple.get());
  show(rainbowPlane.get(), fogRainbow.get());
}

void FogController::SwitchToRainbow() {
  if (rainbow) return;
  rainbow = true;
  FadeTo(bgColor, RainbowColor(1.f));
}

void FogController::SwitchToSimple() {
  if (!rainbow) return;
  rainbow = false;
  FadeTo(simpleColor, RainbowColor(0.f));
}

void FogController::FadeTo(eng::Color simpleTarget, eng::Color rainbowTarget) {
  // Killing never completes: the new fades start from wherever the old ones had got to.
  tweenSimple.Kill();
  tweenRainbow.Kill();
  // Targeted at this controller, so a fade still running when its scene goes stops with it and
  // never writes into the next level's shared fog materials.
  if (fogSimple) tweenSimple = FadeFogColor(*this, false, simpleTarget).SetTarget(this);
  if (fogRainbow) tweenRainbow = FadeFogColor(*this, true, rainbowTarget).SetTarget(this);
}

}  // namespace game
