#include "game/scenes/feedback_template.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/presentation/fog_controller.h"
#include "game/presentation/look_shaders.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/view_fit.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

namespace game {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// A backdrop across the whole view, behind every leg: opaque at the bottom of the picture and
// fading out toward `top` (a fraction of the view's height), over the background colour.
eng::MeshRenderer* FogPlane(eng::Scene& s, eng::Camera& camera, const char* name,
                            const std::shared_ptr<eng::Material>& mat, float top) {
  eng::GameObject* go = s.CreateObject(name, &camera.transform());
  auto* fit = go->AddComponent<ViewFit>();
  fit->camera = &camera;
  fit->distance = Tuning().look.fogDistance;  // every leg in view stands in front of it
  fit->top = top;
  fit->Fit();
  go->AddComponent<eng::MeshFilter>(eng::Primitives::Quad());
  return go->AddComponent<eng::MeshRenderer>(mat);
}

// Behind everything, near the far plane: the sky as a gradient with soft shapes, from the sky
// colour at the top of the view to a warmer tone at the bottom. Just past the near plane: the
// vignette, which darkens the picture's corners a little.
void CameraQuad(eng::Scene& s, eng::Camera& camera, const char* name,
                const std::shared_ptr<eng::Material>& mat, float distance) {
  eng::GameObject* go = s.CreateObject(name, &camera.transform());
  auto* fit = go->AddComponent<ViewFit>();
  fit->camera = &camera;
  fit->distance = distance;
  fit->Fit();
  go->AddComponent<eng::MeshFilter>(eng::Primitives::Quad());
  go->AddComponent<eng::MeshRenderer>(mat);
}

const std::shared_ptr<eng::Material>& BackdropMaterial() {
  static const auto m = [] {
    auto b = eng::Material::Create(BackdropKind(), "Backdrop", Tuning().look.skyColor);
    b->SetColor("_FogColor", Tuning().look.horizonColor);
    return b;
  }();
  return m;
}

const std::shared_ptr<eng::Material>& VignetteMaterial() {
  static const auto m =
      eng::Material::Create(VignetteKind(), "Vignette", Tuning().look.vignetteColor);
  return m;
}

// The box is 1000 units wide and 1.4 times the font size high, so a 120 unit word gets 168 units
// of height. The text takes no raycasts, so it cannot catch a press meant for something under it.
eng::Text* Label(eng::Scene& s, eng::Transform* parent, const std::string& text, float size,
                 Color color, Vec2 offset = Vec2(0.f)) {
  eng::RectTransform* rt = eng::CreateUiObject(s, "Label", parent, Vec2(1000.f, size * 1.4f));
  rt->SetAnchoredPosition(offset);
  auto* t = rt->gameObject().AddComponent<eng::Text>(text, size, color);
  t->raycastTarget = false;
  return t;
}

// A word with a dark drop shadow, on a backdrop sprite.
eng::Transform* Popup(eng::Scene& s, eng::Transform* canvas, const char* name,
                      const std::string& word, Color wordColor,
                      std::shared_ptr<eng::Texture2D> backdrop, Color backdropColor,
                      Vec2 backdropSize, Vec2 at) {
  // The backdrop image sits on the root itself and both labels are its children, so scaling the
  // returned transform pops the whole sign as one.
  eng::RectTransform* root = eng::CreateUiObject(s, name, canvas, backdropSize);
  root->SetAnchoredPosition(at);
  auto* back = root->gameObject().AddComponent<eng::Image>(std::move(backdrop), backdropColor);
  back->raycastTarget = false;
  // The shadow is created before the word so that the word, the later sibling, is drawn over it.
  // Both must get the same text and size, or the shadow no longer matches.
  Label(s, &root->transform(), word, 120.f, Tuning().ui.wordShadowColor, Vec2(6.f, -8.f));
  Label(s, &root->transform(), word, 120.f, wordColor);
  root->transform().SetLocalScale(Vec3(0.f));
  return &root->transform();
}

}  // namespace

const std::shared_ptr<eng::Material>& FogSimpleMaterial() {
  static const auto m = eng::Material::Create(FogKind(), "FogSimple", Tuning().look.fogSimpleColor);
  return m;
}

const std::shared_ptr<eng::Material>& FogRainbowMaterial() {
  static const auto m =
      eng::Material::Create(FogRainbowKind(), "FogRainbow", Color(0.7f, 0.7f, 0.7f, 0.f));
  return m;
}

FogController* CreateFog(eng::Scene& scene, eng::Camera& camera) {
  eng::Scene::BuildScope build(scene);
  const TuningValues::Look& look = Tuning().look;
  camera.backgroundColor = look.skyColor;
  // The shared backdrop follows a reloaded sky colour from the next scene on.
  BackdropMaterial()->SetColor(look.skyColor);
  CameraQuad(scene, camera, "Backdrop", BackdropMaterial(),
             std::min(look.backdropDistance, camera.farClipPlane * 0.9f));
  CameraQuad(scene, camera, "Vignette", VignetteMaterial(),
             std::max(look.vignetteDistance, camera.nearClipPlane * 1.05f));
  eng::MeshRenderer* simple = FogPlane(scene, camera, "FogSimple", FogSimpleMaterial(), 0.8f);
  eng::MeshRenderer* rainbow = FogPlane(scene, camera, "FogRainbow", FogRainbowMaterial(), 0.65f);
  eng::GameObject* go = scene.CreateObject("Fog");
  auto* fog = go->AddComponent<FogController>();
  fog->simplePlane = simple;
  fog->rainbowPlane = rainbow;
  fog->fogSimple = FogSimpleMaterial();
  fog->fogRainbow = FogRainbowMaterial();
  fog->simpleColor = look.fogSimpleColor;
  fog->bgColor = look.skyColor;
  return fog;
}

ReactionsManager* CreateReactions(eng::Scene& scene, FogController* fog) {
  eng::Scene::BuildScope build(scene);
  eng::GameObject* canvasGo = scene.CreateObject("ReactionsCanvas");
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->referenceResolution = Vec2(1080.f, 1920.f);
  canvas->matchWidthOrHeight = 0.5f;
  canvas->expand = true;  // the whole layout stays on screen in any shape
  canvas->sortingOrder = 10;
  eng::Transform* c = &canvasGo->transform();

  const TuningValues::Ui& ui = Tuning().ui;
  // High in the view, under the level bar: the course just ahead of the razor stays in sight.
  const Vec2 at(0.f, 660.f);
  const auto burst = eng::Sprites::Burst(256, 14);
  const auto pill = eng::Sprites::RoundedRect(256, 96, 44);
  eng::GameObject* go = scene.CreateObject("Reactions");
  auto* reactions = go->AddComponent<ReactionsManager>();
  reactions->fogController = fog;
  reactions->positives = {
      Popup(scene, c, "Awesome", "AWESOME!", ui.wordColor, burst, ui.awesomeColor, Vec2(900.f), at),
      Popup(scene, c, "Silky", "SILKY!", ui.wordColor, burst, ui.silkyColor, Vec2(900.f), at),
      Popup(scene, c, "Perfect", "PERFECT!", ui.wordColor, burst, ui.perfectColor, Vec2(900.f), at),
  };
  reactions->negatives = {
      Popup(scene, c, "Hairy", "HAIRY...", ui.wordColor, pill, ui.hairyColor, Vec2(760.f, 220.f),
            at),
      Popup(scene, c, "Oops", "OOPS!", ui.wordColor, pill, ui.oopsColor, Vec2(640.f, 220.f), at),
      Popup(scene, c, "Missed", "MISSED!", ui.wordColor, pill, ui.missedColor, Vec2(720.f, 220.f),
            at),
  };

  // A warning per hazard kind, under the play; the bump's is the one of every hazard before.
  const auto warning = [&](const char* name, const char* text) {
    eng::RectTransform* msg = eng::CreateUiObject(scene, name, c, Vec2(940.f, 200.f));
    msg->SetAnchoredPosition(Vec2(0.f, -520.f));
    auto* back = msg->gameObject().AddComponent<eng::Image>(pill, ui.warningColor);
    back->raycastTarget = false;
    Label(scene, &msg->transform(), text, 62.f, ui.wordColor, Vec2(0.f, 4.f));
    msg->transform().SetLocalScale(Vec3(0.f));
    return &msg->transform();
  };
  reactions->message = warning("Message", "OUCH! LIFT OVER BUMPS");
  reactions->hazardMessages = {nullptr, reactions->message,
                               warning("SliderMessage", "OUCH! LIFT AS IT SLIDES IN"),
                               warning("PlasterMessage", "NEVER SHAVE A PLASTER!")};
  // The word a hazard's hit pops, in place of a shave's word: it says what happened.
  reactions->hazardWords = {
      nullptr,
      Popup(scene, c, "Bump", "BUMP!", ui.wordColor, pill, ui.oopsColor, Vec2(640.f, 220.f), at),
      Popup(scene, c, "Slider", "SLIDER!", ui.wordColor, pill, ui.oopsColor, Vec2(720.f, 220.f),
            at),
      Popup(scene, c, "Plaster", "PLASTER!", ui.wordColor, pill, ui.oopsColor, Vec2(760.f, 220.f),
            at),
  };
  return reactions;
}

}  // namespace game
