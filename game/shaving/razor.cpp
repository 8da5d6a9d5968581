/*
 * Moves the razor along the leg from mouse input and tracks what it touches. Update picks the
 * targets for body and mesh and raises RazorDown or RazorUp, while FixedUpdate moves the rigid
 * body towards its target. Trigger contacts set shaving and watering, from which UpdateFillValue
 * derives foam, hair and rotation and UpdateBuzz the motor sound. Collisions start the shrinking
 * of cream balls.
 */
#include "game/shaving/razor.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/sound_board.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/io/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"

namespace game {

namespace {
constexpr float kFoamShownByScaleBelow = 0.1f;
constexpr float kHairsShownAbove = 0.5f;
constexpr float kWaterRotationEnd = 15.f;
constexpr float kDrainFactor = 10.f;
constexpr float kRotationFactor = 10.f;
}  // namespace

eng::Transform& Razor::meshTransform() const { return mesh->transform(); }

void Razor::Start() {
  // One entry per ball touched in a level; a longest level (20 legs of up to ~90 balls) fits, so
  // touches do not grow the list mid-play.
  collidedIDs.reserve(2048);
  rb = GetComponent<eng::Rigidbody>();
  if (eng::SkinnedMeshRenderer* f = foam.get()) {
    originalFoamScale = f->transform().localScale();
    f->transform().SetLocalScale(eng::Vec3(0.f));
  }
  // Only x and z of this offset are used later; the mesh's height comes from the surface ray or a
  // fixed value.
  originalMeshOffset = meshTransform().position() - transform().position();
}

void Razor::OnDisable() {
  SoundBoard::StopLoop(buzz_);
  SoundBoard::StopLoop(rinse_);
}

// The motor runs while the head is pressed; cutting through cream loads it, higher and louder.
void Razor::UpdateBuzz() {
  if (!down) {
    SoundBoard::StopLoop(buzz_);
    return;
  }
  if (!buzz_) buzz_ = SoundBoard::StartLoop(LoopCue::Buzz, 0.f);
  SoundBoard::SetLoop(buzz_, shaving ? 0.75f : 0.35f, shaving ? 1.25f : 1.f);
}

void Razor::Destroy() {
  eng::Scene& s = scene();
  // The mesh gets its own call, so it goes even if it is not a child of the razor.
  if (mesh) s.Destroy(mesh.get());
  s.Destroy(&gameObject());
}

void Razor::Update() {
  if (!active) return;
  const float dt = eng::Time::deltaTime();
  const eng::Vec3 p = transform().position();
  // The target is set ahead of the current position anew each frame, so the body never catches up
  // and keeps moving forward, at roughly kLookAhead * speed.
  targetColPos = p + eng::Vec3(0.f, 0.f, kLookAhead);

  eng::Transform& animated = meshAnimator->transform();
  if (eng::Input::GetMouseButtonDown(0)) {
    meshAnimator->SetTrigger("Down");
    // The press delay: a scale tween to the current scale changes nothing but takes 0.2 s.
    eng::Ref<Razor> self(this);
    eng::DOScale(animated, animated.localScale(), Tuning().razor.pressDelay).OnComplete([self] {
      if (Razor* r = self.get()) r->animationFinished = true;
    });
  }
  if (eng::Input::GetMouseButtonUp(0)) {
    eng::KillTarget(animated);  // cancels a pending press delay
    animationFinished = false;
  }

  float y;
  // Pressing takes effect only once the delay has run out, so a shorter tap never raises
  // RazorDown.
  if (eng::Input::GetMouseButton(0) && animationFinished) {
    eng::RaycastHit hit;
    if (eng::Physics::Raycast(p + eng::Vec3(0.f, kRayUp, 0.f), eng::Vec3(0.f, -1.f, 0.f), hit,
                              kRayLength, 1 << kLegSurfaceLayer)) {
      y = hit.point.y + kMeshAboveSurface;
      // The clamp keeps rounding from pushing asin out of its domain, which would give NaN. A
      // level surface with normal.y = 1 gives -90 degrees, and normal.y = 0.5 gives -30.
      const float a = -std::asin(std::clamp(hit.normal.y, -1.f, 1.f)) * eng::kRad2Deg;
      targetMeshRotation = eng::Euler(a + kPressPitch, 0.f, 0.f);
    } else {
      y = kMeshNoSurface;
      targetMeshRotation = eng::Euler(kRestPitch, 0.f, 0.f);
    }
    targetColPos.y = kPressedBodyHeight;
    // Raised on the change only, so listeners hear one event per press. During the event, down is
    // still false.
    if (!down) {
      RazorDown.Raise();
      down = true;
    }
  } else {
    targetColPos.y = kLiftedHeight;
    targetMeshRotation = eng::Euler(kRestPitch, 0.f, 0.f);
    if (down) {
      down = false;
      // Cleared along with down, so foam stops building up on lifting without waiting for the
      // cream trigger's exit.
      shaving = false;
      RazorUp.Raise();
    }
    y = kLiftedHeight;
  }

  eng::Transform& m = meshTransform();
  const eng::Vec3 meshTarget(p.x + originalMeshOffset.x, y,
                             p.z + originalMeshOffset.z + kLookAhead);
  m.SetPosition(eng::Lerp(m.position(), meshTarget, dt * speed));
  if (animationFinished)
    m.SetRotation(
        eng::RLerp(m.rotation(), targetMeshRotation, dt * rotationSpeed * kRotationFactor));
  // Runs after the mesh rotation above, so the watering branch has the last word on it.
  UpdateFillValue();
  UpdateBuzz();
}

void Razor::FixedUpdate() {
  if (!active) return;
  const float dt = eng::Time::deltaTime();
  rb->MovePosition(eng::Lerp(transform().position(), targetColPos, dt * speed));
}

// Shaving takes priority over watering. Fill approaches 1 or 0 by a share of the remaining gap,
// ten times faster when draining. With neither active, fill stays as it is and the rotation eases
// back to the curve's current value.
void Razor::UpdateFillValue() {
  const float dt = eng::Time::deltaTime();
  eng::Transform& m = meshTransform();
  if (shaving) {
    fillValue = eng::Lerp(fillValue, 1.f, dt * fillSpeed);
  } else if (watering) {
    fillValue = eng::Lerp(fillValue, 0.f, dt * fillSpeed * kDrainFactor);
    rotationValue = eng::Lerp(rotationValue, kWaterRotationEnd, dt * rotationSpeed);
    const float w = waterRotation.Evaluate(rotationValue);
    rb->MoveRotation(eng::Euler(0.f, w, 0.f));
    m.SetRotation(eng::Euler(kRestPitch, w, 0.f));
  } else {
    const float w = waterRotation.Evaluate(rotationValue);
    const float t = dt * rotationSpeed * kRotationFactor;
    rb->MoveRotation(eng::RLerp(transform().rotation(), eng::Euler(0.f, w, 0.f), t));
    m.SetRotation(eng::RLerp(m.rotation(), eng::Euler(kRestPitch, w, 0.f), t));
  }

  const float f = fillValue;
  // Foam grows in two phases that meet at 0.1. Below it the scale rises, so 0.05 shows half size;
  // above it the blend weight falls, from 100 at 0.1 through 50 at 0.55 to 0 at 1. Hairs appear
  // above 0.5, reaching half scale at 0.75.
  if (f < kFoamShownByScaleBelow) {
    if (eng::SkinnedMeshRenderer* fm = foam.get())
      fm->transform().SetLocalScale(originalFoamScale * eng::Clamp01(f / kFoamShownByScaleBelow));
  } else {
    if (eng::SkinnedMeshRenderer* fm = foam.get())
      fm->SetBlendShapeWeight(0, (1.f - f) / 0.9f * 100.f);
    if (f > kHairsShownAbove)
      if (eng::GameObject* h = hairs.get())
        h->transform().SetLocalScale(eng::Vec3(1.f) * ((f - kHairsShownAbove) * 2.f));
  }
}

void Razor::OnCollisionEnter(const eng::Collision& collision) {
  eng::GameObject* o = collision.gameObject;
  if (!o) return;
  if (o->layer() != 9 && o->layer() != 10) return;
  const int32_t id = o->GetInstanceID();
  for (int32_t seen : collidedIDs)
    if (seen == id) return;
  eng::Rigidbody* body = o->GetComponent<eng::Rigidbody>();
  if (!body) return;
  // The drag serves as a marker: a shrink begun by CreamManager or LegEnd has moved it off the
  // untouched value, and starting one here stops CreamManager from adding its own.
  if (body->angularDrag() != kUntouchedDrag) return;  // its shrink has already begun

  eng::Ref<eng::Rigidbody> ball(body);
  // A random time from 1 to 2 seconds keeps balls touched together from vanishing in step.
  const float duration = eng::Random::Global().Range(1.f, 2.f);
  eng::To([ball] { return ball ? ball->angularDrag() : kVanishedDrag; },
          [ball](float v) {
            if (ball) ball->SetAngularDrag(v);
          },
          kVanishedDrag, duration)
      .SetTarget(body);
  eng::StartRoutine(this, Disable(eng::Ref<eng::GameObject>(o), kBallOffSeconds));
  // Recorded only once a shrink has started, so a ball turned away by the checks above is examined
  // again on its next contact.
  collidedIDs.push_back(id);
}

eng::Routine Razor::Disable(eng::Ref<eng::GameObject> go, float delay) {
  co_await eng::WaitForSeconds(delay);
  if (eng::GameObject* g = go.get()) g->SetActive(false);
}

void Razor::OnTriggerEnter(eng::Collider& other) {
  const eng::GameObject& o = other.gameObject();
  if (o.CompareTag("Cream")) {
    if (down) {
      shaving = true;
      if (eng::ParticleSystem* s = shimmer.get()) s->Play();
    }
  } else if (o.CompareTag("Water")) {
    // Entering more water while already watering does not repeat the splash.
    if (!watering) {
      SoundBoard::Play(Cue::Splash);
      if (!rinse_) rinse_ = SoundBoard::StartLoop(LoopCue::Rinse, 0.5f);
    }
    watering = true;
  }
}

void Razor::OnTriggerExit(eng::Collider& other) {
  const eng::GameObject& o = other.gameObject();
  if (o.CompareTag("Cream")) {
    shaving = false;
    if (eng::ParticleSystem* s = shimmer.get()) s->Stop();
  } else if (o.CompareTag("Water")) {
    // Rewinds the rotation curve, so the next rinse starts from its beginning and UpdateFillValue
    // eases the razor back to the angle at 0.
    rotationValue = 0.f;
    watering = false;
    SoundBoard::StopLoop(rinse_);
  }
}

}  // namespace game
