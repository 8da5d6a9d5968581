/*
 * Turns a field of cream balls and hairs into shader input. Start sorts the children by tag and
 * hooks up the razor's press and lift events; Update then drops dead balls, settles the hair
 * meshes, refreshes ball positions and sizes, and uploads them, in that order. A ball's angular
 * drag doubles as its shrink progress, which tweens here, in Razor and in LegEnd drive towards
 * 0.1. Balls, bodies and ball rays share one index.
 */
#include "game/shaving/cream_manager.h"

#include <algorithm>
#include <span>

#include "game/shaving/hair.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast_memo.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material_property_block.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/tween/tween.h"

namespace game {

namespace {

// A ray from 2 above p straight down, 10 long, that sees only the leg surface. Most balls and
// every hair rest, so each keeps its last answer until it or a leg surface moves.
bool SurfaceBelow(eng::Vec3 p, eng::RaycastHit& hit, eng::RaycastMemo& memo) {
  // Starting 2 above and running 10 down, the ray reaches 8 below p: for p.y = 1 it covers heights
  // 3 to -7.
  return memo.Cast(p + eng::Vec3(0.f, CreamManager::kRayUp, 0.f), eng::Vec3(0.f, -1.f, 0.f), hit,
                   CreamManager::kRayLength, CreamManager::kSurfaceLayerMask);
}

}  // namespace

void CreamManager::Awake() { initialPosition = transform().position(); }

void CreamManager::OnEnable() {
  if (NumParticles < 0) {
    NumParticles = eng::Shader::PropertyToID("_NumParticles");
    ParticlesSize = eng::Shader::PropertyToID("_ParticlesSize");
    ParticlesPos = eng::Shader::PropertyToID("_ParticlesPos");
  }
  _materialPropertyBlock = std::make_unique<eng::MaterialPropertyBlock>();
  _materialPropertyBlock->SetInt(NumParticles, 0);
  if (eng::Renderer* r = _renderer.get()) r->SetPropertyBlock(*_materialPropertyBlock);
}

void CreamManager::OnDisable() {
  if (Razor* r = razor.get()) {
    r->RazorUp.Remove(this, &CreamManager::RazorUp);
    r->RazorDown.Remove(this, &CreamManager::RazorDown);
  }
  if (_materialPropertyBlock) _materialPropertyBlock->Clear();
  _materialPropertyBlock.reset();
  if (eng::Renderer* r = _renderer.get()) r->RemovePropertyBlock();
}

void CreamManager::Start() {
  if (Razor* r = razor.get()) {
    r->RazorUp.Add(this, &CreamManager::RazorUp);
    r->RazorDown.Add(this, &CreamManager::RazorDown);
  }
  balls.clear();
  bodies_.clear();
  hairs.clear();
  ballRays_.clear();
  hairRays_.clear();
  if (eng::GameObject* c = cream.get()) {
    const auto& children = c->transform().children();
    balls.reserve(children.size());
    bodies_.reserve(children.size());
    for (eng::Transform* child : children) {
      eng::GameObject& go = child->gameObject();
      if (go.CompareTag("Balls")) {
        balls.emplace_back(&go);
        bodies_.emplace_back(go.GetComponent<eng::Rigidbody>());
      } else if (go.CompareTag("Hair")) {
        hairs.emplace_back(go.GetComponent<Hair>());
      }
    }
  }
  ballRays_.resize(balls.size());
  hairRays_.resize(hairs.size());
  // RazorDown is raised only at the moment of pressing, so a field that starts under a pressed
  // razor has missed it. The call needs bodies_ already filled.
  if (Razor* r = razor.get(); r && r->down) RazorDown();
  // Taken once as the base for the final judgement; hairs destroyed later do not lower it.
  hairCount = static_cast<int>(hairs.size());
  UpdateHairsPos();
}

void CreamManager::Update() {
  if (hairCount == 0) return;
  // The lists are public: keep the ray memories in step if someone else changed them.
  if (ballRays_.size() != balls.size()) ballRays_.resize(balls.size());
  if (hairRays_.size() != hairs.size()) hairRays_.resize(hairs.size());
  // Cleaning comes before the position pass so that the upload arrays and the count sent with them
  // describe the same list.
  CleanNullBalls();
  UpdateHairsPos();
  UpdateBallsPosSize();
  UpdatePropertyBlock();
}

void CreamManager::SetLeg(Leg* leg_) { leg = leg_; }

void CreamManager::RazorDown() {
  for (size_t i = 0; i < balls.size(); ++i)
    if (eng::Rigidbody* b = BodyOf(i)) {
      b->SetIsKinematic(false);
      b->SetCollisionDetectionMode(eng::CollisionDetectionMode::ContinuousDynamic);
    }
}

void CreamManager::RazorUp() {
  for (size_t i = 0; i < balls.size(); ++i)
    if (eng::Rigidbody* b = BodyOf(i)) b->SetIsKinematic(true);
}

eng::Rigidbody* CreamManager::BodyOf(size_t i) const {
  return i < bodies_.size() ? bodies_[i].get() : nullptr;
}

// Compacts the three parallel lists in place and keeps their order: with A, B, C and B switched
// off, C moves to index 1 and the lists shrink to 2. Body and ray memory must move with their
// ball, or it would be drawn with another ball's drag.
void CreamManager::CleanNullBalls() {
  size_t out = 0;
  for (size_t i = 0; i < balls.size(); ++i) {
    eng::GameObject* go = balls[i].get();
    if (!go || go->destroyed() || !go->activeSelf()) continue;
    balls[out] = balls[i];
    bodies_[out] = bodies_[i];
    ballRays_[out] = ballRays_[i];
    ++out;
  }
  balls.resize(out);
  bodies_.resize(out);
  ballRays_.resize(out);
}

void CreamManager::UpdateHairsPos() {
  for (size_t i = 0; i < hairs.size(); ++i) {
    Hair* h = hairs[i].get();
    if (!h) continue;
    eng::RaycastHit hit;
    if (SurfaceBelow(h->transform().position(), hit, hairRays_[i])) h->SetMeshPosition(hit.point);
  }
}

void CreamManager::UpdateBallsPosSize() {
  Razor* r = razor.get();
  if (!r) return;
  const float razorZ = r->transform().position().z;
  const eng::Vec3 m = transform().position();
  const eng::Vec3 moved = m - initialPosition;
  const size_t n = std::min(balls.size(), static_cast<size_t>(MaxParticles));
  for (size_t i = 0; i < n; ++i) {
    eng::GameObject* b = balls[i].get();
    eng::Rigidbody* body = BodyOf(i);
    if (!b || !body) continue;
    const eng::Vec3 p = b->transform().position();
    // RazorDown frees every ball, including those already behind the razor, so the passed ones are
    // frozen again here.
    if (p.z < razorZ) body->SetIsKinematic(true);
    eng::Vec4 pos(p - m, 0.f);
    eng::RaycastHit hit;
    if (SurfaceBelow(p, hit, ballRays_[i])) {
      pos.y = hit.point.y - m.y;
    } else if (body->angularDrag() == kUntouchedDrag) {
      // Pushed off the leg: it melts away quickly.
      eng::Ref<eng::Rigidbody> ball(body);
      // The exact match on the untouched drag keeps this from restarting: once a tween has changed
      // the value, the test fails on later frames.
      eng::To([ball] { return ball ? ball->angularDrag() : kVanishedDrag; },
              [ball](float v) {
                if (eng::Rigidbody* rb = ball.get()) rb->SetAngularDrag(v);
              },
              kVanishedDrag, kPushedOffShrinkSeconds)
          .SetTarget(body);
      eng::StartRoutine(this, Disable(balls[i], kPushedOffDisableSeconds));
    }
    // Adding the manager's own travel turns p - m into p - initialPosition. Created at z 10 and
    // now at 4, a ball at 5 gives 1 - 6 = -5, which is 5 - 10.
    pos += eng::Vec4(moved, 0.f);
    _particlesPos[i] = pos;
    // Drag 0.05 gives the full local scale, 0.075 half of it and 0.1 zero.
    _particlesSize[i] =
        (kVanishedDrag - body->angularDrag()) / kUntouchedDrag * b->transform().localScale().x;
  }
}

void CreamManager::UpdatePropertyBlock() {
  if (!_materialPropertyBlock) return;
  _materialPropertyBlock->SetVectorArray(ParticlesPos, _particlesPos);
  _materialPropertyBlock->SetFloatArray(ParticlesSize, _particlesSize);
  _materialPropertyBlock->SetInt(
      NumParticles, static_cast<int>(std::min(balls.size(), static_cast<size_t>(MaxParticles))));
  if (eng::Renderer* r = _renderer.get()) r->SetPropertyBlock(*_materialPropertyBlock);
}

// The ref is resolved after the wait because the ball may be destroyed meanwhile. Once switched
// off, it is dropped by CleanNullBalls.
eng::Routine CreamManager::Disable(eng::Ref<eng::GameObject> go, float delay) {
  co_await eng::WaitForSeconds(delay);
  if (eng::GameObject* g = go.get()) g->SetActive(false);
}

void CreamManager::AppearHairs() {
  for (const eng::Ref<Hair>& ref : hairs)
    if (Hair* h = ref.get()) h->Appear();
}

int CreamManager::RemainingHairs() const {
  int remaining = 0;
  for (const eng::Ref<Hair>& ref : hairs)
    if (Hair* h = ref.get(); h && !h->fell) ++remaining;
  return remaining;
}

void CreamManager::RazorReachedEndOfLeg() {
  const int remaining = RemainingHairs();
  // The comparison is strict: of 10 hairs, 4 left passes (5 > 4) but 5 left does not.
  if (static_cast<float>(hairCount) * kPassShare > static_cast<float>(remaining))
    ShavedWell.Raise();
  else
    ShavedPoorly.Raise();
}

}  // namespace game
