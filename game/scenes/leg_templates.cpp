#include "game/scenes/leg_templates.h"

#include <cctype>
#include <memory>
#include <string>

#include "game/scenes/cream_ball_template.h"
#include "game/scenes/leg_mesh.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/shaving_materials.h"
#include "game/shaving/cream_generator.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/cream_shadow.h"
#include "game/shaving/leg.h"
#include "game/shaving/leg_animator_helper.h"
#include "game/shaving/leg_end.h"
#include "game/shaving/obstacle.h"
#include "game/shaving/sliding_hazard.h"
#include "game/tuning/hazard_kind.h"
#include "game/tuning/layers.h"
#include "game/tuning/piece_catalogue.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace game {

using eng::GameObject;
using eng::Vec3;

namespace {

const std::shared_ptr<eng::Mesh>& LegMesh() {
  static const auto mesh = MakeLegMesh();
  return mesh;
}

const std::shared_ptr<const eng::CollisionMesh>& LegSurface() {
  static const auto surface = [] {
    const auto& m = LegMesh();
    return std::make_shared<const eng::CollisionMesh>(m->vertices(), m->triangles(0));
  }();
  return surface;
}

// Clips keyed on `path` ("" for the animator's own object, "Model" from the root).
std::shared_ptr<const eng::AnimatorController> LegController(const std::string& path) {
  auto appear = std::make_shared<eng::AnimationClip>("Appear");
  appear->SetLocalPosition(
      path, {{0.f, Vec3(0.f, -1.2f, 0.f)}, {0.3f, Vec3(0.f, 0.06f, 0.f)}, {0.45f, Vec3(0.f)}});
  appear->SetLocalScale(path, {{0.f, Vec3(0.85f)}, {0.3f, Vec3(1.03f)}, {0.45f, Vec3(1.f)}});
  appear->AddEvent(0.45f, "LegAppeared");

  auto ouch = std::make_shared<eng::AnimationClip>("Ouch");
  ouch->SetLocalEuler(path, {{0.f, Vec3(0.f)},
                             {0.07f, Vec3(-4.f, 0.f, 5.f)},
                             {0.16f, Vec3(3.f, 0.f, -4.f)},
                             {0.26f, Vec3(-1.5f, 0.f, 2.f)},
                             {0.4f, Vec3(0.f)}});
  ouch->SetLocalPosition(path,
                         {{0.f, Vec3(0.f)}, {0.07f, Vec3(0.f, -0.06f, 0.f)}, {0.4f, Vec3(0.f)}});

  auto c = std::make_shared<eng::AnimatorController>();
  c->AddState("Appear", appear);
  c->AddState("Idle", nullptr);
  c->AddState("Ouch", ouch);
  c->AddTransition({.from = "Appear", .to = "Idle", .trigger = "", .exitTime = 1.f});
  // Only from Idle: a hurt during the appear waits for it, so the appear event always fires.
  c->AddTransition({.from = "Idle", .to = "Ouch", .trigger = "Ouch"});
  c->AddTransition({.from = "Ouch", .to = "Idle", .trigger = "", .exitTime = 1.f});
  return c;
}

const std::shared_ptr<const eng::AnimatorController>& RootController() {
  static const auto c = LegController("Model");
  return c;
}
const std::shared_ptr<const eng::AnimatorController>& ChildController() {
  static const auto c = LegController("");
  return c;
}

const std::shared_ptr<eng::Mesh>& HazardMesh() {
  static const auto bump = eng::Primitives::Sphere(0.5f, 16, 10);
  return bump;
}

// A part of a hazard's look: `mesh` under `parent` at `at`, scaled and turned.
void Part(eng::Scene& scene, eng::Transform* parent, const char* name,
          const std::shared_ptr<eng::Mesh>& mesh, const std::shared_ptr<eng::Material>& material,
          Vec3 at, Vec3 scale, float yaw = 0.f) {
  GameObject* go = scene.CreateObject(name, parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalScale(scale);
  if (yaw != 0.f) go->transform().SetLocalRotation(eng::Euler(0.f, yaw, 0.f));
  go->AddComponent<eng::MeshFilter>(mesh);
  go->AddComponent<eng::MeshRenderer>(material);
}

GameObject* Hazard(eng::Scene& scene, eng::Transform* parent, const PieceHazardTuning& h,
                   Leg* leg) {
  // Every part is the one bump mesh, scaled.
  const auto& bump = HazardMesh();
  const auto& disc = bump;
  const auto& box = bump;
  const auto kind = static_cast<HazardKind>(h.kind);
  const float top = LegTopY(h.z);
  GameObject* hazard = scene.CreateObject("Obstacle", parent);
  // Low enough that a lifted razor (its trigger's bottom at 0.41) clears it by a margin.
  hazard->transform().SetLocalPosition(Vec3(h.x, top + 0.1f, h.z));
  auto* trigger = hazard->AddComponent<eng::BoxCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetSize(Vec3(1.f, 0.3f, 0.45f));
  auto* obstacle = hazard->AddComponent<Obstacle>();
  obstacle->leg = leg;
  obstacle->kind = kind;
  eng::Transform* at = &hazard->transform();
  switch (kind) {
    case HazardKind::Slider: {
      // A puck on a dark rim with dark arrow tips to either side: it reads as a thing that moves
      // sideways in any colour, or none.
      // It rides on top of the cream, where the razor's head meets it.
      Part(scene, at, "Rim", disc, HazardInkMaterial(), Vec3(0.f, 0.03f, 0.f),
           Vec3(0.66f, 0.07f, 0.52f));
      Part(scene, at, "Puck", bump, SliderMaterial(), Vec3(0.f, 0.07f, 0.f),
           Vec3(0.52f, 0.2f, 0.42f));
      for (float side : {-1.f, 1.f})
        Part(scene, at, "Arrow", box, HazardInkMaterial(), Vec3(side * 0.38f, 0.07f, 0.f),
             Vec3(0.15f, 0.12f, 0.15f), 45.f);
      // As wide as the puck, so that a swing to either side clears the razor's line.
      trigger->SetSize(Vec3(0.5f, 0.3f, 0.45f));
      auto* slide = hazard->AddComponent<SlidingHazard>();
      slide->centreX = h.x;
      slide->topY = top + 0.1f;
      slide->halfWidth = LegHalfWidth(h.z);
      break;
    }
    case HazardKind::Plaster:
      // A flat, rounded pale pad with a dark edge and a white centre, lying on the skin.
      Part(scene, at, "Edge", box, HazardInkMaterial(), Vec3(0.f, -0.1f, 0.f),
           Vec3(0.78f, 0.03f, 0.42f));
      Part(scene, at, "Pad", box, PlasterMaterial(), Vec3(0.f, -0.085f, 0.f),
           Vec3(0.72f, 0.04f, 0.36f));
      Part(scene, at, "Gauze", box, PlasterPadMaterial(), Vec3(0.f, -0.07f, 0.f),
           Vec3(0.26f, 0.03f, 0.26f));
      break;
    case HazardKind::None:
    case HazardKind::Bump:
      // A red, sore bump the razor must be lifted over.
      Part(scene, at, "Bump", bump, HazardMaterial(), Vec3(0.f, -0.1f, 0.f),
           Vec3(0.5f, 0.2f, 0.42f));
      break;
  }
  return hazard;
}

std::string PieceObjectName(const std::string& entry) {
  std::string name = "Leg" + entry;
  if (name.size() > 3)
    name[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[3])));
  return name;
}

GameObject* BuildLeg(eng::Scene& scene, int slot) {
  const PieceTuning& entry = Tuning().pieces.entries[slot];
  const LegFieldTuning& f = entry.field;
  const bool animatorOnRoot = entry.pieceTemplate != static_cast<int>(PieceTemplate::LegRelayed);
  eng::Scene::BuildScope build(scene);

  GameObject* root = scene.CreateObject(PieceObjectName(PieceNames()[static_cast<size_t>(slot)]));
  auto* passed = root->AddComponent<eng::BoxCollider>();
  passed->SetIsTrigger(true);
  passed->SetCenter(Vec3(0.f, 0.5f, kLegPassedZ));
  passed->SetSize(Vec3(4.f, 4.f, 0.5f));
  Leg* leg = root->AddComponent<Leg>();

  GameObject* model = scene.CreateObject("Model", &root->transform());
  auto* skin = model->AddComponent<eng::SkinnedMeshRenderer>(LegMesh());
  skin->SetMaterials({SkinMaterials()[0], ShortsMaterial(), NailMaterials()[0]});
  leg->legMesh = skin;
  if (animatorOnRoot) {
    leg->legAnimator = root->AddComponent<eng::Animator>(RootController());
  } else {
    leg->legAnimator = model->AddComponent<eng::Animator>(ChildController());
    model->AddComponent<LegAnimatorHelper>();
  }

  // The soft shadow the leg lays on what it rests on, just under its lowest point (about
  // y = -1.11 under the calf). Under the Model, so it rises with the leg.
  static const auto shadowMesh = MakeLegShadowMesh(Tuning().legs.shadowSpread);
  GameObject* shade = scene.CreateObject("Shadow", &model->transform());
  shade->transform().SetLocalPosition(Vec3(0.f, Tuning().legs.shadowY, 0.f));
  shade->AddComponent<eng::MeshFilter>(shadowMesh);
  shade->AddComponent<eng::MeshRenderer>(LegShadowMaterial());

  GameObject* surface = scene.CreateObject("Surface", &root->transform());
  surface->SetLayer(kLegSurfaceLayer);
  surface->AddComponent<eng::MeshCollider>()->SetSharedMesh(LegSurface());

  // The cream renderer's own box only bounds the field; the cream material draws the balls.
  static const auto creamBox = eng::Primitives::Box(Vec3(2.6f, 1.f, 8.f));
  GameObject* creamObj = scene.CreateObject("CreamManager", &root->transform());
  creamObj->transform().SetLocalPosition(Vec3(0.f, 0.f, 3.5f));
  creamObj->AddComponent<eng::MeshFilter>(creamBox);
  auto* creamRenderer = creamObj->AddComponent<eng::MeshRenderer>(CreamMaterials()[0]);
  auto* manager = creamObj->AddComponent<CreamManager>();
  manager->_renderer = creamRenderer;
  leg->creamManager = manager;
  // The cream's soft shadow on the skin round it.
  auto* creamShade = creamObj->AddComponent<CreamShadow>();
  creamShade->cream = manager;
  for (eng::BlobShadow*& shadow : creamShade->shadows) {
    shadow =
        scene.CreateObject("CreamShadow", &creamObj->transform())->AddComponent<eng::BlobShadow>();
    shadow->radius = 0.f;
  }

  GameObject* genObj = scene.CreateObject("CreamGenerator", &root->transform());
  // Centre the rows on the razor's line and rest the balls on the skin.
  const float centreX = -f.diameter * (0.25f * static_cast<float>(f.xSize) - 1.2f);
  genObj->transform().SetLocalPosition(
      Vec3(centreX, LegTopY(f.startZ) + 0.5f * f.diameter + 0.01f, f.startZ));
  auto* gen = genObj->AddComponent<CreamGenerator>();
  gen->xSize = f.xSize;
  gen->zSize = f.zSize;
  gen->strips = f.strips;
  gen->separation = f.separation;
  gen->diameter = f.diameter;
  gen->hairProbability = f.hairProbability;
  gen->ballPrefab = CreamBallTemplate;
  gen->hairPrefab = HairTemplate;
  manager->cream = genObj;

  GameObject* end = scene.CreateObject("LegEnd", &root->transform());
  end->transform().SetLocalPosition(Vec3(0.f, 0.5f, kLegEndZ));
  auto* endTrigger = end->AddComponent<eng::BoxCollider>();
  endTrigger->SetIsTrigger(true);
  endTrigger->SetSize(Vec3(3.f, 3.f, 0.6f));
  end->AddComponent<LegEnd>()->creamManager = manager;

  for (const PieceHazardTuning& h : entry.hazards)
    if (h.kind != static_cast<int>(HazardKind::None)) Hazard(scene, &root->transform(), h, leg);
  return root;
}

}  // namespace

GameObject* LegPieceTemplate(eng::Scene& scene, int slot) {
  ENG_ASSERT(slot >= 0 && slot < kPieceEntries, "no piece catalogue entry of that slot");
  if (slot < 0 || slot >= kPieceEntries) return nullptr;
  return BuildLeg(scene, slot);
}

GameObject* LegLongTemplate(eng::Scene& scene) {
  static const int slot = PieceSlot("long");
  return LegPieceTemplate(scene, slot);
}

GameObject* LegStripsTemplate(eng::Scene& scene) {
  static const int slot = PieceSlot("strips");
  return LegPieceTemplate(scene, slot);
}

GameObject* LegWideTemplate(eng::Scene& scene) {
  static const int slot = PieceSlot("wide");
  return LegPieceTemplate(scene, slot);
}

const std::vector<eng::Template>& LegTemplates() {
  static const std::vector<eng::Template> t = [] {
    std::vector<eng::Template> v;
    for (int slot = 0; slot < kPieceEntries; ++slot)
      v.push_back([slot](eng::Scene& scene) { return LegPieceTemplate(scene, slot); });
    return v;
  }();
  return t;
}

}  // namespace game
