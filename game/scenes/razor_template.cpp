#include "game/scenes/razor_template.h"

#include <cmath>
#include <memory>
#include <vector>

#include "game/level/razor_catalogue.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"

namespace game {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec3;

struct Palette {
  std::shared_ptr<eng::Material> handle, grip, head, blade, strip, foam, hair, sparkle;
};

Palette MakePalette() {
  const TuningValues::Razor& tune = Tuning().razor;
  Palette p;
  p.handle = eng::Material::Create(eng::ShaderKind::Lit, "RazorHandle", tune.handleColor);
  p.handle->SetFloat("_Glossiness", 0.75f);
  p.grip = eng::Material::Create(eng::ShaderKind::Lit, "RazorGrip", tune.gripColor);
  p.grip->SetFloat("_Glossiness", 0.3f);
  p.head = eng::Material::Create(eng::ShaderKind::Lit, "RazorHead", tune.headColor);
  p.head->SetFloat("_Glossiness", 0.6f);
  p.blade = eng::Material::Create(eng::ShaderKind::Lit, "RazorBlade", tune.bladeColor);
  p.blade->SetFloat("_Glossiness", 0.95f);
  p.strip = eng::Material::Create(eng::ShaderKind::Lit, "RazorStrip", tune.stripColor);
  p.strip->SetFloat("_Glossiness", 0.5f);
  // Foam on the head: soft wrapped light with a cool tint in its folds, so its lumps read.
  p.foam = eng::Material::Create(eng::ShaderKind::Lit, "RazorFoam", tune.foamColor);
  p.foam->SetFloat("_Glossiness", 0.35f);
  p.foam->SetFloat("_Wrap", 0.4f);
  p.foam->SetColor("_SubsurfaceColor", tune.foamSubsurface);
  p.foam->SetColor("_Emission", tune.foamEmission);
  p.hair = eng::Material::Create(eng::ShaderKind::Lit, "CollectedHair", tune.collectedHairColor);
  p.sparkle = eng::Material::Create(eng::ShaderKind::Particle, "Sparkle", Color(1.f, 1.f, 1.f, 1));
  return p;
}

GameObject* Part(eng::Scene& s, const char* name, eng::Transform* parent,
                 std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> mat, Vec3 localPos,
                 Vec3 localEuler = Vec3(0.f), Vec3 localScale = Vec3(1.f)) {
  GameObject* go = s.CreateObject(name, parent);
  go->transform().SetLocalPosition(localPos);
  go->transform().SetLocalEulerAngles(localEuler);
  go->transform().SetLocalScale(localScale);
  go->AddComponent<eng::MeshFilter>(std::move(mesh));
  go->AddComponent<eng::MeshRenderer>(std::move(mat));
  return go;
}

// A lumpy cap of foam: an ellipsoid with a few bulges. Blend shape 0 squashes it down onto the
// head (applied fully at a tenth of a head of foam, released at a full head).
std::shared_ptr<eng::Mesh> FoamMesh() {
  auto base = eng::Primitives::Sphere(0.5f, 20, 12);
  std::vector<Vec3> v = base->vertices();
  for (Vec3& p : v) {
    const float bump = 1.f + 0.12f * std::sin(p.x * 17.f) * std::cos(p.y * 13.f + p.z * 11.f);
    p *= bump;
    if (p.z < 0.f) p.z *= 0.35f;  // flat underside against the head
  }
  auto mesh = std::make_shared<eng::Mesh>("Foam");
  mesh->closed = true;
  mesh->SetVertices(v);
  mesh->SetUVs(base->uv());
  mesh->SetTriangles(base->triangles());
  mesh->RecalculateNormals();
  std::vector<Vec3> squash(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    squash[i] = Vec3(v[i].x * -0.35f, v[i].y * -0.45f, v[i].z * -0.8f);
  mesh->AddBlendShapeFrame("Squash", squash);
  return mesh;
}

std::shared_ptr<eng::AnimatorController> PressController() {
  auto clip = std::make_shared<eng::AnimationClip>("Down");
  // The press plays on the "Rig" child: the press delay is a tween on the animated part's own
  // scale, which would hide a clip keyed there.
  clip->SetLocalScale("Rig",
                      {{0.f, Vec3(1.f)}, {0.08f, Vec3(1.08f, 1.f, 0.8f)}, {0.22f, Vec3(1.f)}});
  clip->SetLocalPosition("Rig",
                         {{0.f, Vec3(0.f)}, {0.08f, Vec3(0.f, 0.f, -0.06f)}, {0.22f, Vec3(0.f)}});
  auto idle = std::make_shared<eng::AnimationClip>("Idle");
  idle->SetLocalScale("Rig", {{0.f, Vec3(1.f)}});
  auto c = std::make_shared<eng::AnimatorController>();
  c->AddState("Idle", idle);
  c->AddState("Down", clip);
  c->AddTransition({.from = "", .to = "Down", .trigger = "Down"});
  c->AddTransition({.from = "Down", .to = "Idle", .trigger = "", .exitTime = 1.f});
  return c;
}

// Yaw of the head in a water bucket over rotationValue 0..15: a slosh that dies out.
eng::AnimationCurve WaterSwing() {
  return eng::AnimationCurve({{0.f, 0.f, 0.f, 0.f},
                              {2.f, 28.f, 0.f, 0.f},
                              {4.5f, -22.f, 0.f, 0.f},
                              {7.f, 14.f, 0.f, 0.f},
                              {9.5f, -8.f, 0.f, 0.f},
                              {12.f, 3.f, 0.f, 0.f},
                              {15.f, 0.f, 0.f, 0.f}});
}

// A handle texture of rings along its length (v) in two colours.
std::shared_ptr<eng::Texture2D> Rings(Color a, Color b, int count) {
  auto t = std::make_shared<eng::Texture2D>(8, 64, a);
  for (int y = 0; y < 64; ++y)
    if ((y * count / 32) % 2 == 1)
      for (int x = 0; x < 8; ++x) t->SetPixel(x, y, b);
  return t;
}

// Round spots of `dot` on `ground`, set in staggered rows.
std::shared_ptr<eng::Texture2D> Spots(Color ground, Color dot) {
  constexpr int kW = 64, kH = 128, kCell = 16;
  auto t = std::make_shared<eng::Texture2D>(kW, kH, ground);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int row = y / kCell;
      const float cx = static_cast<float>((x + (row % 2) * kCell / 2) % kCell) - kCell * 0.5f;
      const float cy = static_cast<float>(y % kCell) - kCell * 0.5f;
      if (cx * cx + cy * cy < 14.f) t->SetPixel(x, y, dot);
    }
  return t;
}

}  // namespace

const std::vector<RazorLook>& RazorLooks() {
  static const std::vector<RazorLook> looks = [] {
    const TuningValues::Razor& t = Tuning().razor;
    const Color white(1.f);
    std::vector<RazorLook> v = {
        {t.handleColor, t.gripColor, t.headColor, t.stripColor, t.foamColor, nullptr},
        // mint
        {Color(0.55f, 0.88f, 0.74f, 1.f), Color(0.16f, 0.42f, 0.38f, 1.f),
         Color(0.88f, 0.97f, 0.93f, 1.f), Color(0.3f, 0.75f, 0.6f, 1.f),
         Color(0.88f, 1.f, 0.94f, 1.f), nullptr},
        // sunset: orange and pink rings
        {white, Color(0.45f, 0.14f, 0.22f, 1.f), Color(1.f, 0.74f, 0.42f, 1.f),
         Color(1.f, 0.9f, 0.5f, 1.f), Color(1.f, 0.9f, 0.82f, 1.f),
         Rings(Color(1.f, 0.55f, 0.22f, 1.f), Color(1.f, 0.34f, 0.52f, 1.f), 5)},
        // ocean
        {Color(0.14f, 0.4f, 0.82f, 1.f), Color(0.05f, 0.14f, 0.36f, 1.f),
         Color(0.6f, 0.8f, 0.96f, 1.f), Color(0.3f, 0.9f, 0.95f, 1.f),
         Color(0.84f, 0.94f, 1.f, 1.f), nullptr},
        // zebra: black and white rings
        {white, Color(0.1f, 0.1f, 0.1f, 1.f), Color(0.94f, 0.94f, 0.94f, 1.f),
         Color(0.15f, 0.15f, 0.15f, 1.f), Color(0.97f, 0.97f, 0.97f, 1.f),
         Rings(Color(0.95f, 0.95f, 0.95f, 1.f), Color(0.08f, 0.08f, 0.08f, 1.f), 8)},
        // bubblegum
        {Color(1.f, 0.5f, 0.76f, 1.f), Color(0.82f, 0.28f, 0.58f, 1.f), Color(1.f, 0.8f, 0.9f, 1.f),
         Color(0.6f, 0.9f, 1.f, 1.f), Color(1.f, 0.85f, 0.95f, 1.f), nullptr},
        // gold
        {Color(0.95f, 0.74f, 0.24f, 1.f), Color(0.36f, 0.25f, 0.1f, 1.f),
         Color(1.f, 0.88f, 0.5f, 1.f), Color(0.9f, 0.6f, 0.2f, 1.f), Color(1.f, 0.97f, 0.84f, 1.f),
         nullptr},
        // galaxy: pale stars on deep violet
        {white, Color(0.1f, 0.05f, 0.2f, 1.f), Color(0.45f, 0.3f, 0.8f, 1.f),
         Color(0.9f, 0.5f, 1.f, 1.f), Color(0.86f, 0.8f, 1.f, 1.f),
         Spots(Color(0.2f, 0.1f, 0.42f, 1.f), Color(1.f, 0.96f, 0.75f, 1.f))},
    };
    ENG_ASSERT(v.size() == RazorCatalogue::Skins().size(), "a look for every razor skin");
    return v;
  }();
  return looks;
}

void ConfigureShavingPhysicsLayers() {
  // The razor is driven, so the leg surface under it only matters to its ray.
  eng::Physics::IgnoreLayerCollision(kRazorLayer, kLegSurfaceLayer, true);
}

Razor* CreateRazor(eng::Scene& scene, Vec3 position) {
  eng::Scene::BuildScope build(scene);
  const Palette pal = MakePalette();

  // Body.
  GameObject* body = scene.CreateObject("Razor");
  body->SetTag("Razor");
  body->SetLayer(kRazorLayer);
  body->transform().SetPosition(Vec3(position.x, Razor::kLiftedHeight, position.z));
  auto* rb = body->AddComponent<eng::Rigidbody>();
  rb->SetIsKinematic(true);
  // The head: what pushes the cream (solid) and what notices volumes (trigger). The trigger is
  // narrower than any cream field so that it meets the fence's near box and never the side boxes,
  // and flat, so that a lifted head clears the hazards quickly.
  const TuningValues::Razor& tune = Tuning().razor;
  auto* head = body->AddComponent<eng::BoxCollider>();
  head->SetSize(tune.headBoxSize);
  auto* trigger = body->AddComponent<eng::BoxCollider>();
  trigger->SetSize(tune.triggerSize);
  trigger->SetIsTrigger(true);

  // Visual mesh, modelled with +Z up and the handle toward +Y; at rest it is pitched -90 degrees,
  // so +Z faces up and +Y trails back toward the camera.
  GameObject* mesh = scene.CreateObject("RazorMesh");
  mesh->transform().SetPosition(
      Vec3(position.x, Razor::kLiftedHeight, position.z + Razor::kLookAhead));
  mesh->transform().SetRotation(eng::Euler(Razor::kRestPitch, 0.f, 0.f));
  GameObject* animated = scene.CreateObject("Animated", &mesh->transform());
  auto* animator = animated->AddComponent<eng::Animator>(PressController());
  eng::Transform* a = &scene.CreateObject("Rig", &animated->transform())->transform();

  // One box mesh for every boxy part, the collected hairs too: they first show in the middle of
  // play, and a mesh the renderer already holds costs that frame nothing.
  const auto box = eng::Primitives::Box();
  GameObject* headPart =
      Part(scene, "Head", a, box, pal.head, Vec3(0.f), Vec3(0.f), Vec3(1.2f, 0.34f, 0.16f));
  // A soft shadow round the head on the skin under it.
  auto* shade = headPart->AddComponent<eng::BlobShadow>();
  shade->radius = tune.shadowRadius;
  shade->offset = Vec3(0.f, 0.05f, 0.f);
  shade->strength = tune.shadowStrength;
  Part(scene, "BladeFront", a, box, pal.blade, Vec3(0.f, -0.07f, -0.085f), Vec3(0.f),
       Vec3(1.12f, 0.05f, 0.03f));
  Part(scene, "BladeBack", a, box, pal.blade, Vec3(0.f, 0.07f, -0.085f), Vec3(0.f),
       Vec3(1.12f, 0.05f, 0.03f));
  // The aloe strip along the top edge of the cartridge.
  Part(scene, "Strip", a, box, pal.strip, Vec3(0.f, 0.12f, 0.085f), Vec3(0.f),
       Vec3(1.1f, 0.09f, 0.03f));
  Part(scene, "CapLeft", a, box, pal.grip, Vec3(-0.62f, 0.f, 0.f), Vec3(0.f),
       Vec3(0.06f, 0.38f, 0.2f));
  Part(scene, "CapRight", a, box, pal.grip, Vec3(0.62f, 0.f, 0.f), Vec3(0.f),
       Vec3(0.06f, 0.38f, 0.2f));
  // Handle: back toward the player and a little up (a capsule's axis is its Y; turned about X).
  const float tilt = 26.f;
  const Vec3 dir(0.f, std::cos(tilt * eng::kDeg2Rad), std::sin(tilt * eng::kDeg2Rad));
  Part(scene, "Neck", a, eng::Primitives::Cylinder(0.06f, 0.3f, 16), pal.grip, dir * 0.2f,
       Vec3(tilt, 0.f, 0.f));
  Part(scene, "Handle", a, eng::Primitives::Capsule(0.085f, 1.8f, 20, 8), pal.handle, dir * 1.2f,
       Vec3(tilt, 0.f, 0.f));
  Part(scene, "Grip", a, eng::Primitives::Cylinder(0.095f, 0.45f, 20), pal.grip, dir * 1.55f,
       Vec3(tilt, 0.f, 0.f));
  // Grip detail: raised rings over the rubber.
  for (int i = 0; i < 5; ++i)
    Part(scene, "GripRing", a, eng::Primitives::Cylinder(0.1f, 0.022f, 20), pal.handle,
         dir * (1.37f + 0.09f * static_cast<float>(i)), Vec3(tilt, 0.f, 0.f));
  // The blades seen from behind the head: three bright edges across its back, under the strip.
  for (int i = 0; i < 3; ++i)
    Part(scene, "BladeEdge", a, box, pal.blade,
         Vec3(0.f, -0.11f + 0.065f * static_cast<float>(i), 0.083f), Vec3(0.f),
         Vec3(1.1f, 0.022f, 0.012f));

  GameObject* foamObj = scene.CreateObject("Foam", a);
  foamObj->transform().SetLocalPosition(Vec3(0.f, -0.02f, 0.1f));
  foamObj->transform().SetLocalScale(Vec3(1.25f, 0.5f, 0.42f));
  auto* foam = foamObj->AddComponent<eng::SkinnedMeshRenderer>(FoamMesh());
  foam->SetSharedMaterial(pal.foam);

  GameObject* hairs = scene.CreateObject("CollectedHairs", &foamObj->transform());
  hairs->transform().SetLocalScale(Vec3(0.f));
  for (int i = 0; i < 9; ++i) {
    const float x = -0.36f + 0.09f * static_cast<float>(i);
    const float lean = static_cast<float>((i * 37) % 50 - 25);
    Part(scene, "Hair", &hairs->transform(), box, pal.hair,
         Vec3(x, 0.05f * static_cast<float>(i % 3) - 0.05f, 0.45f), Vec3(lean, 0.f, lean * 0.6f),
         Vec3(0.012f, 0.03f, 0.32f));
  }

  GameObject* shimmerObj = scene.CreateObject("Shimmer", a);
  shimmerObj->transform().SetLocalPosition(Vec3(0.f, -0.1f, -0.05f));
  auto* psr = shimmerObj->AddComponent<eng::ParticleSystemRenderer>();
  psr->SetSharedMaterial(pal.sparkle);
  auto* shimmer = shimmerObj->AddComponent<eng::ParticleSystem>();
  shimmer->playOnAwake = false;
  shimmer->looping = true;
  shimmer->rateOverTime = tune.shimmerRate;
  shimmer->startLifetimeMin = tune.shimmerLifetimeMin;
  shimmer->startLifetimeMax = tune.shimmerLifetimeMax;
  shimmer->startSpeedMin = tune.shimmerSpeedMin;
  shimmer->startSpeedMax = tune.shimmerSpeedMax;
  shimmer->startSizeMin = tune.shimmerSizeMin;
  shimmer->startSizeMax = tune.shimmerSizeMax;
  shimmer->startColorA = tune.shimmerColorA;
  shimmer->startColorB = tune.shimmerColorB;
  shimmer->shape = eng::ParticleShape::Sphere;
  shimmer->shapeRadius = tune.shimmerRadius;
  shimmer->simulationSpace = eng::SimulationSpace::World;
  shimmer->maxParticles = 120;
  shimmer->sizeOverLifetime = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);

  auto* paint = mesh->AddComponent<RazorPaint>();
  paint->handle = pal.handle;
  paint->grip = pal.grip;
  paint->head = pal.head;
  paint->strip = pal.strip;
  paint->foam = pal.foam;

  auto* razor = body->AddComponent<Razor>();
  // Its speeds come from the tuning. At the default speed the body closes 20% of its gap to a
  // target 0.4 ahead every 0.02 s step, about 4 units a second: a leg piece passes in under three
  // seconds.
  razor->mesh = mesh;
  razor->foam = foam;
  razor->hairs = hairs;
  razor->waterRotation = WaterSwing();
  razor->meshAnimator = animator;
  razor->shimmer = shimmer;
  return razor;
}

}  // namespace game
