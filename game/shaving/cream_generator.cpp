#include "game/shaving/cream_generator.h"

#include <string>

#include "game/shaving/cream_layout.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/hair.h"
#include "game/shaving/leg.h"
#include "game/tuning/layers.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"

namespace game {

void CreamGenerator::Awake() {
  eng::Transform& self = transform();
  self.Translate(eng::Vec3(-CreamShiftX(xSize, diameter), 0.f, 0.f));
  const eng::Vec3 s = self.position();

  CreamLayoutParams p;
  p.xSize = xSize;
  p.zSize = zSize;
  p.strips = strips;
  p.separation = separation;
  p.diameter = diameter;
  p.hairProbability = hairProbability;
  const CreamLayout layout = LayOutCream(p, s, eng::Random::Global());
  if (static_cast<long long>(xSize) * zSize > kMaxCreamBalls)
    eng::Log::Warning("cream field of " + std::to_string(xSize) + " x " + std::to_string(zSize) +
                      " balls cut to " + std::to_string(layout.balls.size()) +
                      " (the cream material holds " + std::to_string(kMaxCreamBalls) + ")");

  eng::Transform* creamParent = nullptr;
  if (eng::Transform* root = self.parent())
    if (Leg* leg = root->gameObject().GetComponent<Leg>())
      if (CreamManager* cm = leg->GetCreamManager()) creamParent = &cm->transform();

  // Every ball, hair and the fence join this object's children, and the hair meshes the cream
  // manager's: each list grows once instead of doubling its way up a field of ~100.
  size_t hairs = 0;
  for (const CreamBallSpot& spot : layout.balls) hairs += spot.hair ? 1 : 0;
  self.ReserveChildren(self.children().size() + layout.balls.size() + hairs + 1);
  if (creamParent) creamParent->ReserveChildren(creamParent->children().size() + hairs);

  eng::Scene& sc = scene();
  for (const CreamBallSpot& spot : layout.balls) {
    if (!ballPrefab) break;
    eng::GameObject* ball;
    {
      // Size and layer are set before the ball wakes, so its body starts with them.
      eng::Scene::BuildScope wake(sc);
      ball = sc.Instantiate(ballPrefab, spot.position, eng::Identity(), &self);
      if (!ball) continue;
      ball->transform().SetLocalScale(eng::Vec3(spot.size));
      if (spot.layer10) ball->SetLayer(kBallLayerB);
      ball->SetActive(true);
    }
    if (spot.hair && hairPrefab) {
      eng::GameObject* hair =
          sc.Instantiate(hairPrefab, ball->transform().position(),
                         eng::Euler(0.f, static_cast<float>(spot.hairYaw), 0.f), &self);
      if (!hair) continue;
      if (Hair* h = hair->GetComponent<Hair>(); h && creamParent) h->SetMeshParent(*creamParent);
    }
  }

  // The fence is built inside a build scope so that its colliders wake with their final sizes.
  eng::Scene::BuildScope scope(sc);
  eng::GameObject* fence = sc.CreateObject("Collider");
  fence->transform().SetPosition(eng::Vec3(0.f));
  fence->transform().SetRotation(eng::Identity());
  fence->transform().SetParent(&self, true);
  fence->SetTag("Cream");
  for (const CreamFenceBox* box : {&layout.left, &layout.right, &layout.near}) {
    auto* c = fence->AddComponent<eng::BoxCollider>();
    c->SetCenter(box->center);
    c->SetSize(box->size);
  }
}

}  // namespace game
