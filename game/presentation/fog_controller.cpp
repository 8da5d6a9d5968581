#include "game/presentation/fog_controller.h"

#include "game/tuning/tuning.h"

namespace game {

namespace {
constexpr const char* kFogColor = "_FogColor";

eng::Color RainbowColor(float alpha) {
  return {FogController::kRainbowGrey.x, FogController::kRainbowGrey.y,
          FogController::kRainbowGrey.z, alpha};
}

// A tween of a shared material's fog colour, from the colour it has when it starts.
eng::Tween FadeFogColor(const std::shared_ptr<eng::Material>& material, eng::Color target) {
  std::weak_ptr<eng::Material> weak = material;
  return eng::To(
      [weak]() {
        auto m = weak.lock();
        return m ? m->GetColor(kFogColor) : eng::Color(0.f);
      },
      [weak](eng::Color c) {
        if (auto m = weak.lock()) m->SetColor(kFogColor, c);
      },
      target, Tuning().look.fogFadeSeconds);
}
}  // namespace

void FogController::OnEnable() {
  if (fogSimple) fogSimple->SetColor(kFogColor, simpleColor);
  if (fogRainbow) fogRainbow->SetColor(kFogColor, RainbowColor(0.f));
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
  if (fogSimple) tweenSimple = FadeFogColor(fogSimple, simpleTarget).SetTarget(this);
  if (fogRainbow) tweenRainbow = FadeFogColor(fogRainbow, rainbowTarget).SetTarget(this);
}

}  // namespace game
