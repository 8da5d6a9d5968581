/*
 * Builds the waxing stage as one object tree: a root with the trigger box and, under it, a stage
 * holding the bench, leg, spatula, wax strip, hairs and sparkles. One wax shape places the wax
 * mesh, the spatula's rest, the hairs and the sparkles, so they stay lined up when it changes.
 * Meshes, materials and the intro clip are made on first use and shared by later pieces. The intro
 * finds its targets by object name under the stage, and LegFinal is given pointers to the finished
 * parts last.
 */
#include "game/scenes/final_piece_template.h"

#include <memory>

#include "game/final/leg_final.h"
#include "game/final/spatula_exit.h"
#include "game/level/final_stage_trigger.h"
#include "game/scenes/final_piece_mesh.h"
#include "game/scenes/leg_mesh.h"
#include "game/scenes/shaving_materials.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
#include "platform/anim/bend_deformer.h"
#include "platform/anim/modifier_stack.h"
#include "platform/anim/warp_binding.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace game {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec3;

// The razor passes about 0.3 above the course; the root stands 2.84 below it.
constexpr Vec3 kTriggerCentre{0.f, 3.3f, 0.5f};
// Around the centre above, the box spans 2.1 to 4.5 in height and 0 to 1 along z from the root.
// The razor passes at about 2.84 + 0.3 = 3.14, well inside it.
constexpr Vec3 kTriggerSize{4.f, 2.4f, 1.f};
constexpr int kHairCount = 44;
// Thin and upright; Hairs() multiplies it by 0.8 to 1.2, so the y scale runs from 0.064 to 0.096.
constexpr Vec3 kHairScale{0.038f, 0.08f, 0.038f};

// The values fill WaxShape in its field order: centre, length, puddle, half width, thickness.
// Reordering that struct would silently change the wax.
const WaxShape& Wax() {
  static const WaxShape w{kFinalWaxCentreZ, kFinalWaxLength, 0.2f, 0.55f, 0.032f};
  return w;
}

// The emission property is written only when a colour other than Color(0.f) is passed; otherwise
// the material keeps its own default.
std::shared_ptr<eng::Material> Lit(const char* name, Color c, float gloss,
                                   Color emission = Color(0.f)) {
  auto m = eng::Material::Create(eng::ShaderKind::Lit, name, c);
  m->SetFloat("_Glossiness", gloss);
  if (emission != Color(0.f)) m->SetColor("_Emission", emission);
  return m;
}

struct Assets {
  std::shared_ptr<eng::Mesh> leg, wax, spatula, bench, towel, hair;
  std::shared_ptr<eng::Material> wood, waxMat, benchMat, towelMat, sparkle;
};

// Filled on the first call and kept for the life of the process, so tuned colours are read once.
// The speeds, bend and sparkle settings are read again for each piece.
const Assets& Shared() {
  static const Assets a = [] {
    const TuningValues::Final& tune = Tuning().final;
    Assets s;
    s.leg = MakeLegMesh();
    s.wax = MakeWaxMesh(Wax());
    s.spatula = MakeSpatulaMesh(1.05f, 1.3f);
    s.bench = MakeCushionMesh(Vec3(3.4f, 0.55f, 12.5f), 0.45f);
    s.towel = MakeCushionMesh(Vec3(2.9f, 0.05f, 9.5f), 0.2f);
    s.hair = MakeHairMesh();
    s.wood = Lit("Spatula", tune.spatulaColor, 0.25f);
    s.waxMat = Lit("Wax", tune.waxColor, 0.95f, tune.waxEmission);
    s.benchMat = Lit("Bench", tune.benchColor, 0.45f);
    s.towelMat = Lit("Towel", tune.towelColor, 0.05f);
    s.sparkle = eng::Material::Create(eng::ShaderKind::Particle, "WaxSparkle", tune.sparkleColor);
    return s;
  }();
  return a;
}

// The spreading's start: the spatula stands on the puddle's centre, blade across the leg.
Vec3 SpatulaRest() {
  // At x = 0 the skin height is simply LegTopY, the crest of the ellipse. Adding the wax's
  // thickness stands the blade's edge on the layer instead of in it.
  const WaxShape& w = Wax();
  return Vec3(0.f, LegSurfaceY(0.f, w.centreZ) + w.thickness, w.centreZ);
}
// The spatula mesh is wide along z; a quarter turn about y lays that width along x.
constexpr Vec3 kSpatulaEuler{0.f, 90.f, 0.f};

// Paths are relative to the stage, which carries the Animator: "" is the stage itself, and
// "Spatula" and "Strip/Wax" must match the names given in CreateFinalPiece. Position keys are
// absolute local values, so they include the content offset and the rest position, and the last
// keys equal the pose the piece is built in.
std::shared_ptr<const eng::AnimatorController> IntroController() {
  static const auto controller = [] {
    const Vec3 at = kFinalContentOffset;
    const Vec3 rest = SpatulaRest();
    auto intro = std::make_shared<eng::AnimationClip>("Intro");
    // The leg rises onto the bench with a little settle.
    intro->SetLocalPosition(
        "", {{0.f, at - Vec3(0.f, 1.6f, 0.f)}, {0.35f, at + Vec3(0.f, 0.08f, 0.f)}, {0.5f, at}});
    intro->SetLocalScale("", {{0.f, Vec3(0.9f)}, {0.35f, Vec3(1.02f)}, {0.5f, Vec3(1.f)}});
    // A dollop of wax pops onto the shin...
    intro->SetLocalScale(
        "Strip/Wax",
        {{0.f, Vec3(0.f)}, {0.4f, Vec3(0.f)}, {0.6f, Vec3(1.18f)}, {0.72f, Vec3(1.f)}});
    // ...and the spatula swings down and presses it flat.
    intro->SetLocalPosition("Spatula", {{0.f, rest + Vec3(0.6f, 2.6f, -0.6f)},
                                        {0.55f, rest + Vec3(0.6f, 2.6f, -0.6f)},
                                        {0.95f, rest + Vec3(0.f, 0.18f, 0.f)},
                                        {1.2f, rest}});
    // Uses the same key times as the position above, so the 40 degree tilt is held until 0.55,
    // swings through to -8 and straightens as the blade lands.
    intro->SetLocalEuler("Spatula", {{0.f, kSpatulaEuler + Vec3(0.f, 0.f, 40.f)},
                                     {0.55f, kSpatulaEuler + Vec3(0.f, 0.f, 40.f)},
                                     {0.95f, kSpatulaEuler + Vec3(0.f, 0.f, -8.f)},
                                     {1.2f, kSpatulaEuler}});
    // Shape 0 is the mesh's "Dollop". Its weight falls from 100 to 0 over the last 0.25 seconds of
    // the spatula's descent, so the mound sinks under the blade: at 1.075 seconds the weight is
    // 50.
    intro->SetBlendShapeCurve("Strip/Wax", 0,
                              eng::LinearCurve({{0.f, 100.f}, {0.95f, 100.f}, {1.2f, 0.f}}));
    // The last keys stand at 1.2 seconds, so an event time below that would announce the end while
    // the spatula is still moving.
    intro->AddEvent(kFinalIntroSeconds, "FinishedAnimation");
    auto c = std::make_shared<eng::AnimatorController>();
    c->AddState("Intro", intro);
    return c;
  }();
  return controller;
}

// `localPos` is measured from `parent`, and `name` is part of the intro's paths for animated
// parts, so renaming one stops its animation.
GameObject* Part(eng::Scene& s, const char* name, eng::Transform* parent,
                 const std::shared_ptr<eng::Mesh>& mesh, const std::shared_ptr<eng::Material>& mat,
                 Vec3 localPos) {
  GameObject* go = s.CreateObject(name, parent);
  go->transform().SetLocalPosition(localPos);
  go->AddComponent<eng::MeshFilter>(mesh);
  go->AddComponent<eng::MeshRenderer>(mat);
  return go;
}

// Scatters hairs over the area the spread wax covers. They are plain meshes without the Hair
// component or a body, unlike those of HairTemplate. The seed is fixed, so adding or removing a
// random draw changes every hair after it.
void Hairs(eng::Scene& s, eng::Transform* hairs) {
  const WaxShape& w = Wax();
  eng::Random random(0xfa11);  // the same hairs on every level
  for (int i = 0; i < kHairCount; ++i) {
    // Kept to 80% of the half width, that is 0.44 either side of the middle, and below to 92% of
    // the length, so the roots stay inside the wax's rim.
    const float x = random.Range(-0.8f, 0.8f) * w.halfWidth;
    const float z = w.centreZ + random.Range(-0.92f, 0.92f) * w.length;
    GameObject* hair = s.CreateObject("Hair", hairs);
    // The point is worked out in the stage's frame, so the parent's own offset is taken off again.
    // This holds only while the parent has no rotation or scale and is already in place.
    hair->transform().SetLocalPosition(Vec3(x, LegSurfaceY(x, z), z) - hairs->localPosition());
    hair->transform().SetLocalEulerAngles(
        Vec3(random.Range(-25.f, 25.f), random.Range(0.f, 360.f), random.Range(-25.f, 25.f)));
    hair->transform().SetLocalScale(kHairScale * random.Range(0.8f, 1.2f));
    hair->AddComponent<eng::MeshFilter>(Shared().hair);
    hair->AddComponent<eng::MeshRenderer>(HairMaterial());
  }
}

// Sits 0.25 above the leg at the +z end of the full spread. It does not play on its own; the
// returned pointer goes to LegFinal.
eng::ParticleSystem* Shimmer(eng::Scene& s, eng::Transform* parent) {
  const WaxShape& w = Wax();
  GameObject* go = s.CreateObject("Shimmer", parent);
  go->transform().SetLocalPosition(Vec3(0.f, LegTopY(w.centreZ) + 0.25f, w.centreZ + w.length));
  go->AddComponent<eng::ParticleSystemRenderer>()->SetSharedMaterial(Shared().sparkle);
  auto* p = go->AddComponent<eng::ParticleSystem>();
  const TuningValues::Final& tune = Tuning().final;
  p->playOnAwake = false;
  p->looping = true;
  p->rateOverTime = tune.sparkleRate;
  p->shape = eng::ParticleShape::Sphere;
  p->shapeRadius = tune.sparkleRadius;
  p->startLifetimeMin = tune.sparkleLifetimeMin;
  p->startLifetimeMax = tune.sparkleLifetimeMax;
  p->startSpeedMin = tune.sparkleSpeedMin;
  p->startSpeedMax = tune.sparkleSpeedMax;
  p->startSizeMin = tune.sparkleSizeMin;
  p->startSizeMax = tune.sparkleSizeMax;
  p->startColorA = tune.sparkleColorA;
  p->startColorB = tune.sparkleColorB;
  p->sizeOverLifetime = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
  // Roughly rate times lifetime particles are alive at once, so 60 a second living 1.5 seconds
  // need 90 of these. Tuning beyond 120 is cut off here.
  p->maxParticles = 120;
  // Particles already emitted stay where they are if the emitter moves.
  p->simulationSpace = eng::SimulationSpace::World;
  return p;
}

}  // namespace

// `position` is set as a world position after parenting, so a parent's offset is not added to it.
// The scene owns the objects; the caller gets the root.
GameObject* CreateFinalPiece(eng::Scene& scene, Vec3 position, eng::Transform* parent) {
  const Assets& a = Shared();
  const WaxShape& w = Wax();
  eng::Scene::BuildScope build(scene);

  GameObject* root = scene.CreateObject("FinalPiece", parent);
  root->transform().SetPosition(position);
  // The trigger is on the root, not on the stage, because the intro moves and scales the stage and
  // would carry the box along.
  auto* trigger = root->AddComponent<eng::BoxCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetCenter(kTriggerCentre);
  trigger->SetSize(kTriggerSize);
  root->AddComponent<FinalStageTrigger>();

  GameObject* stage = scene.CreateObject("LegFinal", &root->transform());
  eng::Transform* st = &stage->transform();
  st->SetLocalPosition(kFinalContentOffset);

  GameObject* bench = Part(scene, "Bench", st, a.bench, a.benchMat, Vec3(0.f, -0.86f, 3.4f));
  // The towel's mesh is 0.05 thick with its top at y = 0, so raising it by 0.05 rests its
  // underside on the bench.
  Part(scene, "Towel", &bench->transform(), a.towel, a.towelMat, Vec3(0.f, 0.05f, 0.3f));

  // The leg's soft shadow on the towel, just over its top (the bench's top at -0.86, the towel
  // 0.05 over it).
  static const auto shadowMesh = MakeLegShadowMesh(Tuning().legs.finalShadowSpread);
  // A child of the stage, so it rises with the leg in the intro. Its height is read for each
  // piece, while the spread above is fixed with the first mesh.
  GameObject* shade = scene.CreateObject("Shadow", st);
  shade->transform().SetLocalPosition(Vec3(0.f, Tuning().legs.finalShadowY, 0.f));
  shade->AddComponent<eng::MeshFilter>(shadowMesh);
  shade->AddComponent<eng::MeshRenderer>(LegShadowMaterial());

  GameObject* legObj = scene.CreateObject("Leg", st);
  auto* leg = legObj->AddComponent<eng::SkinnedMeshRenderer>(a.leg);
  leg->SetMaterials({SkinMaterials()[0], ShortsMaterial(), NailMaterials()[0]});

  GameObject* spatula = Part(scene, "Spatula", st, a.spatula, a.wood, SpatulaRest());
  spatula->transform().SetLocalEulerAngles(kSpatulaEuler);

  // The strip's carrier faces back along the leg, so the bend deformer under it curls the wax
  // nearest the camera first and the peel runs toward the foot.
  const Vec3 centre(0.f, LegTopY(w.centreZ), w.centreZ);
  // `centre` is the origin MakeWaxMesh subtracts from its vertices, so the wax needs no offset of
  // its own below.
  GameObject* strip = scene.CreateObject("Strip", st);
  strip->transform().SetLocalPosition(centre);
  strip->transform().SetLocalEulerAngles(Vec3(0.f, 180.f, 0.f));
  GameObject* bendObj = scene.CreateObject("BendWarp", &strip->transform());
  // The carrier's half turn makes this +z point back along the leg. With WaxShape's defaults the
  // deformer stands at 4.6 - 1.55 = 3.05, just outside the wax's near end at 3.1.
  bendObj->transform().SetLocalPosition(Vec3(0.f, 0.f, w.length + 0.05f));
  auto* bend = bendObj->AddComponent<eng::BendDeformer>();
  bend->angle = Tuning().final.bendAngle;
  bend->from = 0.f;
  bend->to = Tuning().final.bendLength;
  GameObject* waxObj = scene.CreateObject("Wax", &strip->transform());
  // The second half turn cancels the carrier's, so the mesh's +z runs toward the foot again and
  // SpreadForward keeps its meaning.
  waxObj->transform().SetLocalEulerAngles(Vec3(0.f, 180.f, 0.f));  // back along the leg
  auto* wax = waxObj->AddComponent<eng::SkinnedMeshRenderer>(a.wax);
  wax->SetSharedMaterial(a.waxMat);
  auto* stack = waxObj->AddComponent<eng::ModifierStack>();
  stack->SetEnabled(false);  // LegFinal switches it on
  waxObj->AddComponent<eng::WarpBinding>();

  GameObject* hairs = scene.CreateObject("Hairs", st);
  // Must come before Hairs(), which reads this position to convert its points.
  hairs->transform().SetLocalPosition(centre);
  Hairs(scene, &hairs->transform());

  eng::ParticleSystem* shimmer = Shimmer(scene, st);

  stage->AddComponent<eng::Animator>(IntroController());
  auto* f = stage->AddComponent<LegFinal>();
  f->woodStick = &spatula->transform();
  f->bendWarp = &bendObj->transform();
  f->wax = wax;
  // The same length the spread shapes reach from the centre, so the travel limit and the mesh
  // agree.
  f->maxMovementLength = w.length;
  const TuningValues::Final& tune = Tuning().final;
  f->speed = tune.spatulaSpeed;
  f->rotationSpeed = tune.spatulaRotationSpeed;
  f->pixelsToDistanceRatio = tune.pixelsToDistance;
  f->legMesh = leg;
  f->shimmer = shimmer;
  f->hairs = &hairs->transform();
  stage->AddComponent<SpatulaExit>()->stage = f;
  return root;
}

// The same full tree, built at the world origin without a parent.
GameObject* FinalPieceTemplate(eng::Scene& scene) { return CreateFinalPiece(scene, Vec3(0.f)); }

}  // namespace game
