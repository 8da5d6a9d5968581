#include "game/scenes/level_scene.h"

#include <string>
#include <vector>

#include "game/level/camera_follow.h"
#include "game/level/collection_store.h"
#include "game/level/leg_destroyer.h"
#include "game/level/level_generator.h"
#include "game/level/level_run.h"
#include "game/level/razor_shop.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/presentation/game_sprites.h"
#include "game/presentation/pulsate.h"
#include "game/presentation/reactions_manager.h"
#include "game/presentation/screen_shake.h"
#include "game/presentation/screenshot_maker.h"
#include "game/presentation/settings_panel.h"
#include "game/presentation/sound_toggle.h"
#include "game/presentation/ui_line.h"
#include "game/presentation/unlock_bar.h"
#include "game/presentation/white_screen.h"
#include "game/presentation/win_panel.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/feedback_template.h"
#include "game/scenes/final_stage.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/lighting.h"
#include "game/scenes/progress_ui.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/settings_ui.h"
#include "game/scenes/shaving_materials.h"
#include "game/scenes/shop_ui.h"
#include "game/scenes/water_bucket_template.h"
#include "game/shaving/razor.h"
#include "game/shaving/razor_paint.h"
#include "game/tuning/layers.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/row_layout.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "water/rivulo_interactor.h"

namespace game {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// The "ui.*" tuning colours.
const Color& Ink() { return Tuning().ui.inkColor; }

eng::Canvas* MakeCanvas(eng::Scene& s, const char* name, int order) {
  GameObject* go = s.CreateObject(name);
  auto* canvas = go->AddComponent<eng::Canvas>();
  canvas->referenceResolution = Vec2(1080.f, 1920.f);
  canvas->matchWidthOrHeight = 0.5f;
  canvas->expand = true;  // the whole layout stays on screen in any shape
  canvas->sortingOrder = order;
  return canvas;
}

eng::RectTransform* TopAnchored(eng::Scene& s, const char* name, eng::Transform* parent,
                                Vec2 anchor, Vec2 at, Vec2 size) {
  eng::RectTransform* rt = eng::CreateUiObject(s, name, parent, size);
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(at);
  return rt;
}

eng::Text* Label(eng::Scene& s, const char* name, eng::Transform* parent, Vec2 anchor, Vec2 at,
                 const std::string& text, float size, Color color,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter) {
  eng::RectTransform* rt = TopAnchored(s, name, parent, anchor, at, Vec2(900.f, size * 1.4f));
  auto* t = rt->gameObject().AddComponent<eng::Text>(text, size, color);
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

// A label ringed by a soft white outline: every letter stays readable over the skin, the razor,
// the shorts and the background alike.
eng::Text* OutlinedLabel(eng::Scene& s, const char* name, eng::Transform* parent, Vec2 anchor,
                         Vec2 at, const std::string& text, float size, Color color) {
  eng::Text* t = Label(s, name, parent, anchor, at, text, size, color);
  t->outlineWidth = size * Tuning().ui.outlineWidth;
  t->outlineColor = Tuning().ui.outlineColor;
  return t;
}

UILine* Bar(eng::Scene& s, eng::Transform* parent, const char* name, Vec2 at, float minW,
            float maxW) {
  eng::RectTransform* rt = TopAnchored(s, name, parent, Vec2(0.5f, 1.f), at, Vec2(maxW, 14.f));
  auto* img = rt->gameObject().AddComponent<eng::Image>(eng::Sprites::RoundedRect(128, 16, 7),
                                                        Tuning().ui.barColor);
  img->raycastTarget = false;
  auto* line = rt->gameObject().AddComponent<UILine>();
  line->minWidth = minW;
  line->maxWidth = maxW;
  return line;
}

// A round icon button in the top-left row that switches the sounds or the music.
SoundToggle* SoundSwitch(eng::Scene& s, eng::Transform* row, const char* name, bool music) {
  eng::RectTransform* rt = eng::CreateUiObject(s, name, row, Vec2(104.f));
  rt->gameObject().AddComponent<eng::Image>(
      eng::Sprites::Circle(128), Color(Ink().r, Ink().g, Ink().b, Tuning().ui.toggleAlpha));
  auto* btn = rt->gameObject().AddComponent<eng::Button>();
  eng::RectTransform* iconRt = eng::CreateUiObject(s, "Icon", &rt->transform(), Vec2(72.f));
  auto* icon = iconRt->gameObject().AddComponent<eng::Image>(nullptr, Color(1.f));
  icon->raycastTarget = false;
  auto* toggle = rt->gameObject().AddComponent<SoundToggle>();
  toggle->music = music;
  toggle->icon = icon;
  btn->onClick.Add(toggle, &SoundToggle::Toggle);
  return toggle;
}

// The start screen: its UIManager, its canvas, and the bars and sound switches a tap to play
// sends away.
struct MainScreen {
  UIManager* ui = nullptr;
  eng::Transform* canvas = nullptr;
  std::vector<UILine*> lines;
  std::vector<SoundToggle*> toggles;
  eng::Transform* switches = nullptr;  // the row the sound switches stand in
};

MainScreen StartScreen(eng::Scene& s) {
  MainScreen screen;
  eng::Transform* c = &MakeCanvas(s, "MainCanvas", 0)->transform();
  const Vec2 top(0.5f, 1.f), topRight(1.f, 1.f), centre(0.5f, 0.5f);

  // The layout lives inside the 1080 x 1920 reference, which the canvas keeps on screen whatever
  // its shape: the top row at the top edge, the button and its hint below the waiting razor's
  // head and grip (anchored at the centre, as the razor stays put relative to it in every
  // framing); only the end of the handle, running on toward the camera, passes under them.
  // Outlined: it stands over the far leg's shorts and skin, whatever its number's width.
  eng::Text* level =
      OutlinedLabel(s, "LevelText", c, top, Vec2(0.f, -250.f), "LEVEL 0", 120.f, Ink());
  screen.lines.push_back(Bar(s, c, "LineUpper", Vec2(0.f, -345.f), 120.f, 520.f));
  screen.lines.push_back(Bar(s, c, "LineLower", Vec2(0.f, -375.f), 60.f, 340.f));

  eng::RectTransform* coin =
      TopAnchored(s, "CoinsImage", c, topRight, Vec2(-290.f, -100.f), Vec2(92.f));
  coin->gameObject().AddComponent<eng::Image>(GameSprites::Coin(128))->raycastTarget = false;
  eng::Text* coins = Label(s, "CoinsText", c, topRight, Vec2(-155.f, -100.f), "0", 72.f, Ink(),
                           eng::TextAnchor::MiddleLeft);
  coins->rectTransform().SetSizeDelta(Vec2(170.f, 100.f));  // starts just right of the coin

  eng::RectTransform* btnRt =
      TopAnchored(s, "TapToPlay", c, centre, Vec2(0.f, -680.f), Vec2(640.f, 180.f));
  btnRt->gameObject().AddComponent<eng::Image>(eng::Sprites::RoundedRect(256, 72, 36),
                                               Tuning().ui.buttonColor);
  auto* btn = btnRt->gameObject().AddComponent<eng::Button>();
  Label(s, "Label", &btnRt->transform(), centre, Vec2(0.f, 4.f), "TAP TO PLAY", 84.f,
        Color(1.f, 1.f, 1.f, 1.f));
  // The one-line how-to, just under the button, clear of the razor above it; it pulses and goes
  // with the button.
  OutlinedLabel(s, "Hint", &btnRt->transform(), Vec2(0.5f, 0.f), Vec2(0.f, -70.f),
                "HOLD TO SHAVE, LIFT OVER BUMPS", 50.f, Ink());
  auto* pulse = btnRt->gameObject().AddComponent<Pulsate>();
  pulse->percentageGrow = Tuning().ui.pulseGrow;
  pulse->growTime = Tuning().ui.pulseGrowSeconds;
  pulse->waitTime = Tuning().ui.pulseWaitSeconds;

  // The switches side by side from the top-left corner, spaced by their sizes: on a small
  // screen they grow to the minimum touch size.
  eng::RectTransform* row =
      TopAnchored(s, "Switches", c, Vec2(0.f, 1.f), Vec2(48.f, -48.f), Vec2(420.f, 104.f));
  row->SetPivot(Vec2(0.f, 1.f));
  row->SetAnchoredPosition(Vec2(48.f, -48.f));
  auto* layout = row->gameObject().AddComponent<eng::RowLayout>();
  layout->spacing = 26.f;
  screen.toggles.push_back(SoundSwitch(s, &row->transform(), "SoundToggle", false));
  screen.toggles.push_back(SoundSwitch(s, &row->transform(), "MusicToggle", true));
  layout->Arrange();
  screen.switches = &row->transform();

  GameObject* go = s.CreateObject("UIManager");
  auto* ui = go->AddComponent<UIManager>();
  ui->tapToPlayBtn = btn;
  ui->coinsText = coins;
  ui->levelText = level;
  ui->coinsImage = &coin->transform();
  btn->onClick.Add(ui, &UIManager::PlayGame);
  screen.ui = ui;
  screen.canvas = c;

  // The white flash the level opens with; it never catches the pointer.
  eng::Canvas* fade = MakeCanvas(s, "FadeCanvas", 100);
  fade->insideSafeArea = false;  // the flash covers the whole screen
  eng::Transform* fc = &fade->transform();
  eng::RectTransform* white = eng::CreateUiObject(s, "WhiteScreen", fc, Vec2(0.f));
  white->SetAnchors(Vec2(0.f), Vec2(1.f));
  white->SetSizeDelta(Vec2(0.f));
  white->gameObject().AddComponent<eng::Image>(nullptr, Color(1.f))->raycastTarget = false;
  white->gameObject().AddComponent<WhiteScreen>();
  return screen;
}

eng::ParticleSystem* Confetti(eng::Scene& s, eng::Transform& camera) {
  GameObject* go = s.CreateObject("Confetti", &camera);
  go->transform().SetLocalPosition(Vec3(0.f, -1.2f, 5.f));
  auto* psr = go->AddComponent<eng::ParticleSystemRenderer>();
  psr->SetSharedMaterial(
      eng::Material::Create(eng::ShaderKind::Particle, "Confetti", Color(1.f, 1.f, 1.f, 1.f)));
  auto* p = go->AddComponent<eng::ParticleSystem>();
  const TuningValues::Ui& tune = Tuning().ui;
  p->playOnAwake = false;
  p->looping = false;
  p->duration = tune.confettiSeconds;
  p->rateOverTime = 0.f;
  p->bursts = {{0.f, 90}, {0.25f, 60}};
  p->shape = eng::ParticleShape::Cone;
  p->shapeRadius = tune.confettiRadius;
  p->shapeAngle = tune.confettiAngle;
  p->startSpeedMin = tune.confettiSpeedMin;
  p->startSpeedMax = tune.confettiSpeedMax;
  p->startLifetimeMin = tune.confettiLifetimeMin;
  p->startLifetimeMax = tune.confettiLifetimeMax;
  p->startSizeMin = tune.confettiSizeMin;
  p->startSizeMax = tune.confettiSizeMax;
  p->startColorA = tune.confettiColorA;
  p->startColorB = tune.confettiColorB;
  p->angularVelocityMin = -tune.confettiSpin;
  p->angularVelocityMax = tune.confettiSpin;
  p->gravityModifier = tune.confettiGravity;
  p->drag = tune.confettiDrag;
  p->maxParticles = 200;
  p->simulationSpace = eng::SimulationSpace::World;
  return p;
}

}  // namespace

void BuildLevelScene(eng::Scene& scene) { BuildLevelScene(scene, SaveData::Progress()); }

void BuildLevelScene(eng::Scene& scene, PlayerProgress& progress) {
  ConfigureShavingPhysicsLayers();
  ConfigureCreamPhysicsLayers();
  for (int layer = 0; layer < eng::Physics::kLayerCount; ++layer)
    eng::Physics::IgnoreLayerCollision(kLegDestroyerLayer, layer, layer != 0);
  ApplyLighting();
  const TuningValues& tune = Tuning();
  eng::Scene::BuildScope build(scene);

  // First, so that the progress record is loaded before anything else reads it.
  SaveData::Use(&progress);
  scene.CreateObject("SaveData")->AddComponent<SaveData>();

  Razor* razor = CreateRazor(scene, Vec3(0.f, 0.f, tune.course.levelRazorStartZ));
  // The razor's body stirs the water of the buckets.
  razor->gameObject().AddComponent<water::RivuloInteractor>();

  GameObject* camGo = scene.CreateObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform().SetPosition(razor->transform().position() + tune.camera.levelOffset);
  camGo->transform().SetRotation(eng::Euler(tune.camera.levelPitch, 0.f, 0.f));
  auto* camera = camGo->AddComponent<eng::Camera>();
  camera->fieldOfView = tune.camera.levelFov;
  camera->fitAspect = tune.camera.levelFitAspect;
  camera->wideAspect = tune.camera.levelWideAspect;
  camera->wideFocus = tune.camera.levelWideFocus;
  camera->farClipPlane = 200.f;
  auto* shake = camGo->AddComponent<ScreenShake>();
  auto* follow = camGo->AddComponent<CameraFollow>();
  follow->toFollow = &razor->gameObject();
  follow->speed = tune.camera.levelFollowSpeed;

  GameObject* sweeper = scene.CreateObject("LegDestroyer");
  sweeper->SetTag("LegDestroyer");
  sweeper->SetLayer(kLegDestroyerLayer);
  sweeper->transform().SetPosition(
      Vec3(0.f, 0.5f, razor->transform().position().z - tune.course.legDestroyerDistance));
  sweeper->AddComponent<eng::Rigidbody>()->SetIsKinematic(true);
  auto* sweep = sweeper->AddComponent<eng::BoxCollider>();
  sweep->SetIsTrigger(true);
  sweep->SetSize(Vec3(2.f, 2.f, 0.4f));
  auto* destroyer = sweeper->AddComponent<LegDestroyer>();
  destroyer->target = &razor->gameObject();
  destroyer->distance = tune.course.legDestroyerDistance;

  MainScreen screen = StartScreen(scene);
  UIManager* ui = screen.ui;
  ui->progress = &progress;
  CollectionStore& collection = CollectionStore::Game();
  RazorShop* shop = CreateRazorShop(scene, *screen.canvas, collection);
  shop->progress = &progress;
  SettingsPanel* settings = CreateSettingsPanel(scene, *screen.canvas, screen.switches);
  const LevelBar levelBar = CreateLevelBar(scene, *screen.canvas);
  // The razor wears the chosen skin (the shop tells it at its start).
  RazorPaint* paint = razor->mesh ? razor->mesh.get()->GetComponent<RazorPaint>() : nullptr;
  scene.CreateObject("ScreenshotMaker")->AddComponent<ScreenshotMaker>();

  GameObject* genGo = scene.CreateObject("LevelGenerator");
  genGo->transform().SetPosition(Vec3(0.f, 0.f, tune.course.levelCourseStartZ));
  auto* gen = genGo->AddComponent<LevelGenerator>();
  gen->progress = &progress;
  // The piece catalogue: every entry, each opening on its day with its weight.
  for (int slot = 0; slot < kPieceEntries; ++slot) {
    const PieceTuning& entry = tune.pieces.entries[slot];
    gen->legPrefabs.push_back(
        {LegTemplates()[static_cast<size_t>(slot)], entry.firstDay, entry.weight});
  }
  gen->rayMarchMaterials = CreamMaterials();
  gen->nailsMaterials = NailMaterials();
  gen->legMaterials = SkinMaterials();
  gen->waterBucket = WaterBucketTemplate;
  gen->confetti = Confetti(scene, camGo->transform());
  gen->maxCount = tune.course.initialMaxCount;
  // The final piece waits out of sight until the generator moves it behind the last piece; its
  // hints and the win panel go on the main screen's canvas.
  const FinalStage stage = CreateFinalStage(scene, *screen.canvas, kFinalPieceWaitingAt);
  gen->finalPiece = stage.piece;
  gen->final = stage.piece;
  ui->winPanel = stage.winPanel;

  FogController* fog = CreateFog(scene, *camera);
  ReactionsManager* reactions = CreateReactions(scene, fog);
  razor->reactionsManager = reactions;
  auto* run = scene.CreateObject("LevelRun")->AddComponent<LevelRun>();
  run->progress = &progress;

  WireMainScreen(*ui, razor, screen.lines, screen.toggles);
  WireShop(*shop, *ui, paint);
  WireFeel(*run, stage, *shop, *settings, *ui, shake);
  WireLevelBar(levelBar, *gen, *ui);
  if (stage.winPanel)
    if (UnlockBar* unlock = CreateUnlockBar(scene, stage.winPanel->transform()))
      WireUnlockBar(*stage.winPanel, *unlock, collection);
  WireLevelRun(*run, reactions);
  WireGenerator(*gen, razor, reactions, run);
  WireFinalStage(stage, gen, ui);
  if (stage.winPanel) WireWinPanel(*stage.winPanel, run);
}

void BuildSettingsScene(eng::Scene& scene, PlayerProgress& progress) {
  BuildLevelScene(scene, progress);
  if (SettingsPanel* settings = scene.FindObjectOfType<SettingsPanel>(true)) settings->Open();
}

}  // namespace game
