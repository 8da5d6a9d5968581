/*
 * Decides once per frame whether a finger should be down, and passes changes of that decision to
 * the scripted input. Run fetches the active scene and asks WantsPress, which scans the objects
 * around the razor: cream in reach asks for a press, and a single hazard close by overrules it.
 */
#include "game/shaving/auto_player.h"

#include <cmath>

#include "game/shaving/hair.h"
#include "game/shaving/obstacle.h"
#include "game/shaving/razor.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/io/scripted_input.h"
#include "platform/physics/collider.h"

namespace game {

bool AutoPlayer::WantsPress(const eng::Scene& scene) const {
  const Razor* razor = scene.FindObjectOfType<Razor>();
  if (!razor || !razor->active) return false;
  const eng::Vec3 p = razor->transform().position();
  bool cream = false;
  for (const auto& owned : scene.objects()) {
    const eng::GameObject& o = *owned;
    if (o.destroyed() || !o.activeInHierarchy()) continue;
    const eng::Vec3 q = o.transform().position();
    // Cream is where balls lie or hairs still stand (a freed field may slump off the razor's
    // lane, but its hairs stay put).
    const bool ball = o.CompareTag("Balls");
    if (ball || o.CompareTag("Hair")) {
      // Once cream is found, further balls and hairs are skipped, but the scan goes on because a
      // later hazard can still veto the press. With the razor at z 10, cream counts from 9.8 to
      // 13.
      if (cream || q.z < p.z - creamBehind || q.z > p.z + pressAhead ||
          std::fabs(q.x - p.x) > laneHalfWidth)
        continue;
      if (ball) {
        cream = true;
      } else if (const Hair* h = o.GetComponent<Hair>(); h && !h->fell) {
        cream = true;
      }
      continue;
    }
    const Obstacle* hazard = o.GetComponent<Obstacle>();
    if (!hazard || hazard->triggered) continue;
    const eng::Collider* c = o.GetComponent<eng::Collider>();
    if (!c) continue;
    const eng::Bounds b = c->bounds();
    const bool inLane = b.max().x >= p.x - laneHalfWidth && b.min().x <= p.x + laneHalfWidth;
    // With the razor at z 10, a hazard spanning 11.5 to 12.5 is near, since 11.5 <= 11.8; it stops
    // counting once the razor passes 12.8.
    const bool near = b.min().z <= p.z + hazardAhead && b.max().z >= p.z - hazardBehind;
    if (inLane && near) return false;
  }
  return cream;
}

void AutoPlayer::Run(eng::Stage stage, float) {
  if (stage != eng::Stage::BeginFrame || !script_) return;
  eng::Engine* engine = eng::Engine::Current();
  eng::Scene* scene = engine ? engine->activeScene() : nullptr;
  const bool want = scene && WantsPress(*scene);
  // Only changes are sent. Losing the scene or the razor makes `want` false, which releases a held
  // pointer.
  if (want != held_) {
    held_ = want;
    script_->SetPointer(held_, pointer);
  }
}

}  // namespace game
