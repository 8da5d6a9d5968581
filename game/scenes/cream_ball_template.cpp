#include "game/scenes/cream_ball_template.h"

#include "game/scenes/cream_layers.h"
#include "game/scenes/leg_mesh.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/shaving_materials.h"
#include "game/shaving/hair.h"
#include "game/shaving/metaball.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace game {

eng::GameObject* CreamBallTemplate(eng::Scene& scene) {
  eng::GameObject* ball = scene.CreateObject("CreamBall");
  ball->SetTag("Balls");
  ball->SetLayer(kBallLayerA);
  ball->AddComponent<Metaball>();
  auto* body = ball->AddComponent<eng::Rigidbody>();
  body->SetIsKinematic(true);  // frozen until the razor is pressed
  body->SetAngularDrag(0.05f);
  body->SetMass(0.05f);
  // Cream does not run down the curve of the leg: it stays where it was laid, slides when the
  // razor pushes it and settles within a few tenths of a second.
  body->SetUseGravity(false);
  body->SetDrag(6.f);
  auto* shape = ball->AddComponent<eng::SphereCollider>();
  shape->SetRadius(0.5f);
  return ball;
}

eng::GameObject* HairTemplate(eng::Scene& scene) {
  static const auto mesh = MakeHairMesh();
  eng::GameObject* hair = scene.CreateObject("Hair");
  hair->SetTag("Hair");
  hair->SetLayer(kHairLayer);
  hair->AddComponent<Hair>();
  // Free but weightless: the razor's kinematic head reports its first touch, and nothing else
  // moves it before that.
  auto* body = hair->AddComponent<eng::Rigidbody>();
  body->SetUseGravity(false);
  body->SetMass(0.01f);
  auto* box = hair->AddComponent<eng::BoxCollider>();
  box->SetSize(eng::Vec3(0.12f, 0.3f, 0.12f));

  eng::GameObject* strand = scene.CreateObject("HairMesh", &hair->transform());
  strand->transform().SetLocalScale(eng::Vec3(0.f));
  strand->AddComponent<eng::MeshFilter>(mesh);
  strand->AddComponent<eng::MeshRenderer>(HairMaterial());
  return hair;
}

}  // namespace game
