#include "game/scenes/leg_templates.h"

#include <memory>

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
#include "game/tuning/layers.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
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

struct HazardSpot {
  float z;
};

struct LegDesign {
  int field;            // index into LegFields()
  bool animatorOnRoot;  // else on the Model child, with the event relayed
  std::vector<HazardSpot> hazards;
};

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

GameObject* Hazard(eng::Scene& scene, eng::Transform* parent, float z, Leg* leg) {
  static const auto bump = eng::Primitives::Sphere(0.5f, 16, 10);
  const float top = LegTopY(z);
  GameObject* hazard = scene.CreateObject("Obstacle", parent);
  // Low enough that a lifted razor (its trigger's bottom at 0.41) clears it by a margin.
  hazard->transform().SetLocalPosition(Vec3(0.f, top + 0.1f, z));
  auto* trigger = hazard->AddComponent<eng::BoxCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetSize(Vec3(1.f, 0.3f, 0.45f));
  hazard->AddComponent<Obstacle>()->leg = leg;
  // A red, sore bump the razor must be lifted over.
  GameObject* look = scene.CreateObject("Bump", &hazard->transform());
  look->transform().SetLocalPosition(Vec3(0.f, -0.1f, 0.f));
  look->transform().SetLocalScale(Vec3(0.5f, 0.2f, 0.42f));
  look->AddComponent<eng::MeshFilter>(bump);
  look->AddComponent<eng::MeshRenderer>(HazardMaterial());
  return hazard;
}

GameObject* BuildLeg(eng::Scene& scene, const LegDesign& d) {
  const LegFieldValues& f = LegFields()[static_cast<size_t>(d.field)];
  eng::Scene::BuildScope build(scene);

  GameObject* root = scene.CreateObject(f.name);
  auto* passed = root->AddComponent<eng::BoxCollider>();
  passed->SetIsTrigger(true);
  passed->SetCenter(Vec3(0.f, 0.5f, kLegPassedZ));
  passed->SetSize(Vec3(4.f, 4.f, 0.5f));
  Leg* leg = root->AddComponent<Leg>();

  GameObject* model = scene.CreateObject("Model", &root->transform());
  auto* skin = model->AddComponent<eng::SkinnedMeshRenderer>(LegMesh());
  skin->SetMaterials({SkinMaterials()[0], ShortsMaterial(), NailMaterials()[0]});
  leg->legMesh = skin;
  if (d.animatorOnRoot) {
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

  for (const HazardSpot& h : d.hazards) Hazard(scene, &root->transform(), h.z, leg);
  return root;
}

}  // namespace

const std::vector<LegFieldValues>& LegFields() {
  // The "legs.*" tuning values, read again at every call (a piece reads them when it is built).
  // The defaults keep widths within the leg (about ±0.8 at the shin), end lengths before the
  // ankle and stay well under the cream material's 256 balls.
  static std::vector<LegFieldValues> fields(3);
  static constexpr const char* kNames[] = {"LegLong", "LegStrips", "LegWide"};
  const TuningValues::Legs& legs = Tuning().legs;
  const LegFieldTuning* tuned[] = {&legs.longField, &legs.stripsField, &legs.wideField};
  for (size_t i = 0; i < fields.size(); ++i) {
    const LegFieldTuning& t = *tuned[i];
    fields[i] = {kNames[i],    t.xSize,    t.zSize,           t.strips,
                 t.separation, t.diameter, t.hairProbability, t.startZ};
  }
  return fields;
}

GameObject* LegLongTemplate(eng::Scene& scene) { return BuildLeg(scene, {0, true, {}}); }

GameObject* LegStripsTemplate(eng::Scene& scene) {
  // The gap between the strips runs from at most z = 2.34 to at least 4.04 whatever the draws;
  // the hazard sits in its middle.
  return BuildLeg(scene, {1, false, {{Tuning().legs.stripsHazardZ}}});
}

GameObject* LegWideTemplate(eng::Scene& scene) {
  return BuildLeg(scene, {2, true, {{Tuning().legs.wideHazardZ}}});
}

const std::vector<eng::Template>& LegTemplates() {
  static const std::vector<eng::Template> t = {LegLongTemplate, LegStripsTemplate, LegWideTemplate};
  return t;
}

}  // namespace game
