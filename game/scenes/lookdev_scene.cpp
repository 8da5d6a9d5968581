/*
 * Builds a still life of materials around a capsule leg and animates only the cream on it.
 * BuildLookdevScene computes the resting place and size of each ball once and hands them to a
 * LookdevCream component. From then on its Update offsets those places a little and passes them to
 * the cream material through a property block. The random draws and the sparkle use fixed seeds,
 * so the layout does not change from run to run.
 */
#include "game/scenes/lookdev_scene.h"

#include <cmath>
#include <vector>

#include "game/presentation/cream_shaders.h"
#include "game/presentation/look_shaders.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"

namespace game {

namespace {

using eng::Color;
using eng::Vec3;
using eng::Vec4;

// Uploads its cream balls every frame with a gentle breathing, as a cream field would.
class LookdevCream : public eng::Component {
 public:
  // `rest` holds the fixed places and `pos` the ones rewritten each frame. Both need at least
  // `count` entries, since Update indexes them unchecked.
  std::vector<Vec4> rest, pos;
  std::vector<float> size;
  int count = 0;

  // Each offset is worked out from `rest`, not added to the last frame's, so the balls never
  // drift. The wave lifts by at most 0.015 and repeats about every 3.14 s; the 0.7 phase step puts
  // balls roughly nine indices apart back in step.
  void Update() {
    static const int kNum = eng::Shader::PropertyToID("_NumParticles");
    static const int kPos = eng::Shader::PropertyToID("_ParticlesPos");
    static const int kSize = eng::Shader::PropertyToID("_ParticlesSize");
    float t = eng::Time::time();
    for (int i = 0; i < count; ++i)
      pos[static_cast<size_t>(i)] =
          rest[static_cast<size_t>(i)] + Vec4(0, 0.015f * std::sin(t * 2.f + 0.7f * i), 0, 0);
    block_.SetVectorArray(kPos, pos);
    block_.SetFloatArray(kSize, size);
    block_.SetInt(kNum, count);
    // Needs a MeshRenderer on the same object; the builder adds it before this component.
    GetComponent<eng::MeshRenderer>()->SetPropertyBlock(block_);
  }

 private:
  eng::MaterialPropertyBlock block_;
};

}  // namespace

void BuildLookdevScene(eng::Scene& s) {
  // The cream loop draws from this in a fixed order (x, z, y, size), so an extra draw anywhere
  // shifts every later ball.
  eng::Random rnd(2024);

  eng::GameObject* cam = s.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->fieldOfView = 50.f;
  camera->backgroundColor = Color(0.62f, 0.75f, 0.86f, 1.f);
  cam->transform().SetPosition(Vec3(0, 3.4f, -3.6f));
  // The direction is target minus position, (0, -3.2, 5.2), about 32 degrees downward. The
  // position is repeated here, so moving the camera means changing both lines.
  cam->transform().SetRotation(eng::LookRotation(Vec3(0, 0.2f, 1.6f) - Vec3(0, 3.4f, -3.6f)));

  // Rainbow fog far behind, fading in from the bottom.
  eng::GameObject* fog = s.CreateObject("Fog");
  fog->transform().SetPosition(Vec3(0, 1.5f, 9));
  fog->transform().SetRotation(eng::Euler(0, 180, 0));
  fog->AddComponent<eng::MeshFilter>(eng::Primitives::Quad(eng::Vec2(24, 10)));
  auto fogMat = eng::Material::Create(game::FogRainbowKind(), "FogRainbow");
  fogMat->SetColor("_FogColor", Color(0.7f, 0.7f, 0.7f, 0.8f));
  fog->AddComponent<eng::MeshRenderer>(fogMat);

  // The leg: a long capsule lying along the course.
  const float legRadius = 0.5f;
  eng::GameObject* leg = s.CreateObject("Leg");
  leg->transform().SetPosition(Vec3(0, 0, 1.5f));
  // A capsule stands along Y; the quarter turn about X lays it along Z.
  leg->transform().SetRotation(eng::Euler(90, 0, 0));
  leg->AddComponent<eng::MeshFilter>(eng::Primitives::Capsule(legRadius, 5.5f, 32, 10));
  auto skin = eng::Material::Create(eng::ShaderKind::Lit, "Skin", Color(0.96f, 0.74f, 0.62f, 1));
  skin->SetFloat("_Glossiness", 0.25f);
  leg->AddComponent<eng::MeshRenderer>(skin);

  // A plastic ball and a wooden block beside it.
  eng::GameObject* ball = s.CreateObject("Plastic");
  ball->transform().SetPosition(Vec3(1.25f, 0.0f, 0.6f));
  ball->transform().SetLocalScale(Vec3(0.6f));
  ball->AddComponent<eng::MeshFilter>(eng::Primitives::Sphere());
  auto plastic =
      eng::Material::Create(eng::ShaderKind::Lit, "Plastic", Color(0.2f, 0.45f, 0.95f, 1));
  plastic->SetFloat("_Glossiness", 0.9f);
  ball->AddComponent<eng::MeshRenderer>(plastic);
  eng::GameObject* wood = s.CreateObject("Wood");
  wood->transform().SetPosition(Vec3(1.3f, -0.1f, 2.4f));
  wood->transform().SetRotation(eng::Euler(0, 25, 0));
  wood->AddComponent<eng::MeshFilter>(eng::Primitives::Box(Vec3(0.5f, 0.4f, 1.2f)));
  wood->AddComponent<eng::MeshRenderer>(
      eng::Material::Create(eng::ShaderKind::Lit, "Wood", Color(0.62f, 0.42f, 0.22f, 1)));

  // A patch of water on the other side.
  eng::GameObject* water = s.CreateObject("Water");
  water->transform().SetPosition(Vec3(-1.5f, -0.3f, 2.f));
  auto plane = eng::Primitives::Plane(eng::Vec2(1.4f, 3.5f), 14, 35);
  {
    // The flat grid is bent into ripples 0.04 high, and the normals are recalculated only after
    // the new vertices are set, or the light would still see a flat sheet.
    std::vector<Vec3> v = plane->vertices();
    for (auto& p : v) p.y = 0.04f * std::sin(p.x * 9.f) * std::cos(p.z * 5.f);
    plane->SetVertices(v);
    plane->RecalculateNormals();
  }
  water->AddComponent<eng::MeshFilter>(plane);
  water->AddComponent<eng::MeshRenderer>(
      eng::Material::Create(eng::ShaderKind::Water, "Water", Color(0.25f, 0.55f, 0.8f, 0.75f)));

  // The cream: 300 balls heaped on top of the leg.
  eng::GameObject* creamGo = s.CreateObject("Cream");
  creamGo->AddComponent<eng::MeshFilter>(eng::Primitives::Box());
  auto creamMat = eng::Material::Create(CreamKind(), "Cream");
  creamMat->SetFloat("_Smoothness", 0.08f);
  creamGo->AddComponent<eng::MeshRenderer>(creamMat);
  auto* cream = creamGo->AddComponent<LookdevCream>();
  // 32 rows of 8 fill these 256 entries exactly; change the sizes and the loop bounds together.
  cream->rest.assign(256, Vec4(0.f));
  cream->pos.assign(256, Vec4(0.f));
  cream->size.assign(256, 0.f);
  int n = 0;
  for (int row = 0; row < 32 && n < 256; ++row)
    for (int col = 0; col < 8 && n < 256; ++col, ++n) {
      // Columns 0 to 7 spread from -0.38 to 0.38, so even with jitter x stays within 0.41, inside
      // the leg's radius of 0.5.
      float x = -0.38f + 0.76f * static_cast<float>(col) / 7.f + rnd.Range(-0.03f, 0.03f);
      float z = -0.4f + 0.13f * static_cast<float>(row) + rnd.Range(-0.03f, 0.03f);
      // Height of the leg's round cross-section at x: 0.5 at the middle, about 0.325 at x = 0.38.
      // The max keeps the root real if the columns are ever spread past the radius.
      float y = std::sqrt(std::max(0.f, legRadius * legRadius - x * x)) + rnd.Range(0.f, 0.04f);
      cream->rest[static_cast<size_t>(n)] = Vec4(x, y, z, 0);
      cream->size[static_cast<size_t>(n)] = rnd.Range(0.17f, 0.26f);
    }
  cream->count = n;
  cream->pos = cream->rest;

  // A sparkle rising beside the cream.
  eng::GameObject* fx = s.CreateObject("Sparkle");
  fx->transform().SetPosition(Vec3(-0.7f, 0.5f, 0.3f));
  auto* ps = fx->AddComponent<eng::ParticleSystem>();
  ps->rateOverTime = 45.f;
  ps->bursts = {{0.f, 20}};
  ps->startLifetimeMin = 0.8f;
  ps->startLifetimeMax = 1.4f;
  ps->startSpeedMin = 0.5f;
  ps->startSpeedMax = 1.2f;
  ps->startSizeMin = 0.06f;
  ps->startSizeMax = 0.14f;
  ps->shapeRadius = 0.15f;
  ps->shapeAngle = 30.f;
  ps->gravityModifier = 0.05f;
  ps->startColorA = Color(1.f, 0.85f, 0.3f, 1.f);
  ps->startColorB = Color(1.f, 1.f, 1.f, 1.f);
  // Fading to clear while shrinking to 0.3 lets each particle vanish without a pop.
  ps->colorOverLifetime = eng::Gradient{{0.f, Color(1, 1, 1, 1)}, {1.f, Color(1, 1, 1, 0)}};
  ps->sizeOverLifetime = eng::AnimationCurve::Linear(0, 1, 1, 0.3f);
  ps->SetRandomSeed(7);
}

}  // namespace game
