#include "game/scenes/water_bucket_template.h"

#include <memory>

#include "game/level/bucket_trigger.h"
#include "game/presentation/water_splash.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "water/rivulo_descriptor.h"
#include "water/rivulo_interactor.h"
#include "water/rivulo_surface.h"

namespace game {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec3;

// Grid density along both axes. Raising it brings the samples closer together, which calls for
// more sub-steps to keep the waves stable.
constexpr int kSamplesPerUnit = 10;

struct TubLook {
  std::shared_ptr<eng::Material> shell, band, rim, inside, water, splash;
};

const TubLook& Look() {
  static const TubLook look = [] {
    TubLook l;
    l.shell = eng::Material::Create(eng::ShaderKind::Lit, "TubShell", Tuning().water.shellColor);
    l.shell->SetFloat("_Glossiness", 0.55f);
    l.rim = eng::Material::Create(eng::ShaderKind::Lit, "TubRim", Tuning().water.rimColor);
    l.rim->SetFloat("_Glossiness", 0.6f);
    l.inside = eng::Material::Create(eng::ShaderKind::Lit, "TubInside", Tuning().water.insideColor);
    l.band = eng::Material::Create(eng::ShaderKind::Lit, "TubBand", Tuning().water.bandColor);
    l.band->SetFloat("_Glossiness", 0.7f);
    l.water =
        eng::Material::Create(eng::ShaderKind::Water, "BucketWater", Tuning().water.waterColor);
    l.water->SetFloat("_Glossiness", 0.9f);
    l.splash = eng::Material::Create(eng::ShaderKind::Particle, "Splash", Color(1.f));
    return l;
  }();
  return look;
}

// One grid definition for every bucket: 36 x 50 samples, free everywhere.
const std::shared_ptr<water::RivuloDescriptor>& Descriptor() {
  static const auto d = [] {
    auto desc = std::make_shared<water::RivuloDescriptor>();
    desc->OnEnable();
    // The casts truncate: 3.6 * 10 gives 36 samples, but a width of 3.65 would give 36 as well and
    // spread them slightly wider.
    desc->SetResolution(static_cast<int>(kBucketInnerWidth * kSamplesPerUnit),
                        static_cast<int>(kBucketInnerLength * kSamplesPerUnit));
    return desc;
  }();
  return d;
}

GameObject* Piece(eng::Scene& s, const char* name, eng::Transform* parent, Vec3 centre, Vec3 scale,
                  const std::shared_ptr<eng::Mesh>& mesh,
                  const std::shared_ptr<eng::Material>& mat) {
  GameObject* go = s.CreateObject(name, parent);
  go->transform().SetLocalPosition(centre);
  go->transform().SetLocalScale(scale);
  go->AddComponent<eng::MeshFilter>(mesh);
  go->AddComponent<eng::MeshRenderer>(mat);
  return go;
}

void Block(eng::Scene& s, const char* name, eng::Transform* parent, Vec3 centre, Vec3 size,
           const std::shared_ptr<eng::Material>& mat) {
  static const auto box = eng::Primitives::Box();
  Piece(s, name, parent, centre, size, box, mat);
}

// A rounded lip along X (alongX) or Z: a capsule lying on its side, `across` wide and `tall`
// high, so the light runs over it from a bright crest to a darker underside and it reads as
// the tub's rolled rim rather than a flat band.
void Lip(eng::Scene& s, const char* name, eng::Transform* parent, Vec3 centre, float length,
         float across, float tall, bool alongX, const std::shared_ptr<eng::Material>& mat) {
  static const auto capsule = eng::Primitives::Capsule(0.5f, 1.f, 24, 6);
  // The capsule runs along its Y; turned onto X (about Z) or onto Z (about X).
  GameObject* go = alongX
                       ? Piece(s, name, parent, centre, Vec3(tall, length, across), capsule, mat)
                       : Piece(s, name, parent, centre, Vec3(across, length, tall), capsule, mat);
  go->transform().SetLocalRotation(alongX ? eng::Euler(0.f, 0.f, 90.f)
                                          : eng::Euler(90.f, 0.f, 0.f));
}

}  // namespace

GameObject* WaterBucketTemplate(eng::Scene& scene) {
  eng::Scene::BuildScope build(scene);
  const TubLook& look = Look();
  const float halfW = kBucketInnerWidth * 0.5f;
  const float z0 = kBucketInnerStartZ, z1 = kBucketInnerStartZ + kBucketInnerLength;
  const float zc = (z0 + z1) * 0.5f;

  GameObject* root = scene.CreateObject("WaterBucket");
  auto* passed = root->AddComponent<eng::BoxCollider>();
  passed->SetIsTrigger(true);
  passed->SetCenter(Vec3(0.f, 0.5f, kBucketPassedZ));
  passed->SetSize(Vec3(4.f, 4.f, 0.5f));
  root->AddComponent<BucketTrigger>();
  eng::Transform* r = &root->transform();

  // The tub: four walls, a floor, a white rim.
  const TuningValues::Water& tune = Tuning().water;
  const float wallTop = tune.wallTop;  // just under a lifted razor's head
  const float wall = tune.wallThickness, wallBottom = tune.wallBottom;
  const float h = wallTop - wallBottom, yc = (wallTop + wallBottom) * 0.5f;
  const float outerW = kBucketInnerWidth + 2.f * wall, outerL = kBucketInnerLength + 2.f * wall;
  Block(scene, "WallLeft", r, Vec3(-halfW - wall * 0.5f, yc, zc), Vec3(wall, h, outerL),
        look.shell);
  Block(scene, "WallRight", r, Vec3(halfW + wall * 0.5f, yc, zc), Vec3(wall, h, outerL),
        look.shell);
  Block(scene, "WallNear", r, Vec3(0.f, yc, z0 - wall * 0.5f), Vec3(outerW, h, wall), look.shell);
  Block(scene, "WallFar", r, Vec3(0.f, yc, z1 + wall * 0.5f), Vec3(outerW, h, wall), look.shell);
  // A step inside the far wall, just under the water line: the next piece's thigh may reach in
  // under the far rim (its cuff starts just before its place), and the water must show the tub
  // there, not the leg. Seen through the water it reads as the wall's foot.
  const float step = wall * 2.f, stepTop = kBucketWaterY - 0.08f;
  Block(scene, "StepFar", r, Vec3(0.f, (stepTop + wallBottom) * 0.5f, z1 - step * 0.5f),
        Vec3(kBucketInnerWidth, stepTop - wallBottom, step), look.shell);
  Block(scene, "Floor", r, Vec3(0.f, wallBottom + 0.6f, zc),
        Vec3(kBucketInnerWidth, 0.1f, kBucketInnerLength), look.inside);
  const float rimY = wallTop + 0.04f, rim = wall + 0.08f, rimTall = 0.14f;
  Lip(scene, "RimLeft", r, Vec3(-halfW - wall * 0.5f, rimY, zc), outerL + rim, rim, rimTall, false,
      look.rim);
  Lip(scene, "RimRight", r, Vec3(halfW + wall * 0.5f, rimY, zc), outerL + rim, rim, rimTall, false,
      look.rim);
  Lip(scene, "RimNear", r, Vec3(0.f, rimY, z0 - wall * 0.5f), outerW + rim, rim, rimTall, true,
      look.rim);
  Lip(scene, "RimFar", r, Vec3(0.f, rimY, z1 + wall * 0.5f), outerW + rim, rim, rimTall, true,
      look.rim);

  // Where the foam drains: from the floor to above a lifted razor.
  GameObject* volume = scene.CreateObject("WaterVolume", r);
  volume->SetTag("Water");
  volume->transform().SetLocalPosition(Vec3(0.f, -0.3f, zc));
  auto* v = volume->AddComponent<eng::BoxCollider>();
  v->SetIsTrigger(true);
  v->SetSize(Vec3(kBucketInnerWidth, 2.2f, kBucketInnerLength));

  // The surface grid starts at its object's position (a corner) and runs along +X and +Z.
  GameObject* surface = scene.CreateObject("WaterSurface", r);
  surface->transform().SetLocalPosition(Vec3(-halfW, kBucketWaterY, z0));
  surface->AddComponent<eng::MeshFilter>();
  surface->AddComponent<eng::MeshRenderer>(look.water);
  surface->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
  auto* water = surface->AddComponent<water::RivuloSurface>();
  water->Descriptor = Descriptor();
  water->SetWidth(kBucketInnerWidth);
  water->SetDepth(kBucketInnerLength);
  // Samples about 0.1 apart at propagation speed 6 need sub-steps under 0.017 s to stay stable:
  // two per 0.02 s fixed step, with the waves' speed and damping as they were.
  water->substeps = tune.substeps;

  // Foam flying up where the razor breaks the surface, going in and coming out.
  GameObject* splashObj = scene.CreateObject("Splash", r);
  splashObj->AddComponent<eng::ParticleSystemRenderer>()->SetSharedMaterial(look.splash);
  auto* splash = splashObj->AddComponent<eng::ParticleSystem>();
  splash->playOnAwake = false;
  splash->looping = false;
  splash->rateOverTime = 0.f;
  splash->shape = eng::ParticleShape::Cone;
  splash->shapeRadius = tune.splashRadius;
  splash->shapeAngle = tune.splashAngle;
  splash->startSpeedMin = tune.splashSpeedMin;
  splash->startSpeedMax = tune.splashSpeedMax;
  splash->startLifetimeMin = tune.splashLifetimeMin;
  splash->startLifetimeMax = tune.splashLifetimeMax;
  splash->startSizeMin = tune.splashSizeMin;
  splash->startSizeMax = tune.splashSizeMax;
  splash->startColorA = tune.splashColorA;
  splash->startColorB = tune.splashColorB;
  splash->gravityModifier = tune.splashGravity;
  splash->drag = tune.splashDrag;
  splash->maxParticles = 160;
  splash->simulationSpace = eng::SimulationSpace::World;
  splash->sizeOverLifetime = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.3f);
  auto* splasher = volume->AddComponent<WaterSplash>();
  splasher->splash = splash;
  splasher->surface = &surface->transform();
  return root;
}

}  // namespace game
