/*
 * Drives the last stage through two flags: spreading has active set alone, peeling has active and
 * peel set, and the timelines between and after them run with active cleared. The intro's
 * animation event opens spreading, Update hands each frame to Spread or PeelInput, and tween
 * callbacks make the later transitions. Both gestures share firstPos and pressSeen_ but measure in
 * different units, so pressSeen_ is cleared as a stage opens and a new press must set firstPos
 * first. Tween callbacks reach the stage through an eng::Ref and check it, because it may be gone
 * by then.
 */
#include "game/final/leg_final.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/presentation/sound_board.h"
#include "game/presentation/tutorial.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
#include "platform/anim/modifier_stack.h"
#include "platform/anim/warp_binding.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/io/input.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"

namespace game {

namespace {

constexpr eng::Vec3 kUp{0.f, 1.f, 0.f};
constexpr eng::Vec3 kRight{1.f, 0.f, 0.f};

// The peel's timeline.
constexpr float kHairsShrinkSeconds = 0.4f;
// Shorter than kPeelFirstSeconds, so the rip starts during the first peel move. It ends at 0.45 +
// 0.55 = 1.0 s, together with the two peel moves (0.55 + 0.45).
constexpr float kPeelWaitSeconds = 0.45f;
constexpr eng::Vec3 kPeelFirst{0.f, 0.f, -1.2f};
constexpr float kPeelFirstSeconds = 0.55f;
constexpr eng::Vec3 kPeelSecond{0.f, 0.f, -0.55f};
constexpr float kPeelSecondSeconds = 0.45f;
constexpr eng::Vec3 kRipAway{1.68f, 0.f, 2.75f};
constexpr float kRipAwaySeconds = 0.55f;
constexpr eng::Vec3 kShimmerTravel{0.f, 0.f, -3.5f};
constexpr float kShimmerSeconds = 1.5f;

}  // namespace

void LegFinal::Awake() {
  // Held on its first pose until the level generator's camera has turned onto the piece.
  animator = GetComponent<eng::Animator>();
  if (eng::Animator* a = animator.get()) a->speed = 0.f;
  if (eng::SkinnedMeshRenderer* w = wax.get())
    if (auto* stack = w->GetComponent<eng::ModifierStack>()) stack->SetEnabled(true);
}

void LegFinal::SetMaterials(std::shared_ptr<eng::Material> legMaterial,
                            std::shared_ptr<eng::Material> nailsMaterial) {
  eng::SkinnedMeshRenderer* leg = legMesh.get();
  if (!leg) return;
  // Edits a copy of the slot list and hands it back whole, which is how the other slots survive.
  std::vector<std::shared_ptr<eng::Material>> slots = leg->materials();
  if (slots.size() < 3) slots.resize(3);  // never write past the list
  slots[0] = std::move(legMaterial);
  slots[2] = std::move(nailsMaterial);
  leg->SetMaterials(std::move(slots));
}

void LegFinal::StartAnimation() {
  if (eng::Animator* a = animator.get()) a->speed = 1.f;
}

void LegFinal::OnAnimationEvent(std::string_view name) {
  if (name == "FinishedAnimation") FinishedAnimation();
}

void LegFinal::FinishedAnimation() {
  if (eng::Animator* a = animator.get()) a->SetEnabled(false);
  active = true;
  pressSeen_ = false;
  // This z becomes the centre of the allowed travel and the zero of both wax weights, so it must
  // be taken before the first Spread.
  woodStartZ = woodStick->position().z;
  ShowSlideHint();
  if (Tutorial* t = tutorial.get()) t->ShowSwipeIndication();
}

void LegFinal::ShowSlideHint() {
  if (Tutorial* t = tutorial.get())
    t->SlideFrom(bendWarp->position() + kRight * kHintOffsetRight, kUp, kHintDistance);
}

void LegFinal::OnDisable() { SoundBoard::StopLoop(squelch_); }

void LegFinal::Update() {
  // Spread looks after the loop only while it runs; once the stage leaves spreading, the sound has
  // to be ended here.
  if (!active || peel) SoundBoard::StopLoop(squelch_);
  if (!active) return;
  if (peel)
    PeelInput();
  else
    Spread();
}

void LegFinal::Spread() {
  if (eng::Input::GetMouseButtonDown(0)) {
    // The press only records where the gesture starts; the spatula moves from the next frame.
    firstPos = eng::Input::mousePosition();
    pressSeen_ = true;
    if (Tutorial* t = tutorial.get()) t->CloseTutorial();
    return;
  }
  if (!pressSeen_ || !eng::Input::GetMouseButton(0)) {
    SoundBoard::StopLoop(squelch_);
    return;
  }

  const float dt = eng::Time::deltaTime();
  // The whole travel since the press: a finger held still above its press point keeps pushing.
  const float d = (eng::Input::mousePosition().y - firstPos.y) * pixelsToDistanceRatio;
  const eng::Vec3 s = woodStick->position();
  // The target is offset from the spatula's present position, so d acts as a velocity. With the
  // default ratio and speed, a finger 100 pixels above its press gives d = 1, and a 0.02 s frame
  // moves the spatula 0.02 units.
  eng::Vec3 target = s + eng::Vec3(0.f, 0.f, 1.f) * d;
  target.z = std::clamp(target.z, woodStartZ - maxMovementLength, woodStartZ + maxMovementLength);
  // The clamp keeps a long frame from overshooting the target.
  const float t = eng::Clamp01(dt * speed);
  const eng::Vec3 p = s + (target - s) * t;
  woodStick->SetPosition(p);
  // The wax squelches while the spatula moves, louder the faster it goes.
  const float moved = dt > 0.f ? std::fabs(p.z - s.z) / dt : 0.f;
  if (moved > 0.05f) {
    if (!squelch_) squelch_ = SoundBoard::StartLoop(LoopCue::Squelch, 0.f);
    // Volume is 0.55 at 1 unit per second and reaches full at 2.8.
    SoundBoard::SetLoop(squelch_, std::min(1.f, 0.3f + 0.25f * moved), 1.f);
  } else {
    SoundBoard::StopLoop(squelch_);
  }

  // The wax only ever grows: going back over it leaves it spread.
  eng::SkinnedMeshRenderer* w = wax.get();
  // Without wax there is no coverage to measure, so the tilt and the stage's end are skipped too.
  if (!w) return;
  // Only one side grows at a time: half the travel toward +z gives w1 = 50, while w2 clamps from
  // -50 to 0. maxMovementLength must not be zero.
  const float w1 = std::clamp((p.z - woodStartZ) / maxMovementLength * 100.f, 0.f, 100.f);
  if (w1 > w->GetBlendShapeWeight(kShapeForward)) w->SetBlendShapeWeight(kShapeForward, w1);
  const float w2 = std::clamp((woodStartZ - p.z) / maxMovementLength * 100.f, 0.f, 100.f);
  if (w2 > w->GetBlendShapeWeight(kShapeBack)) w->SetBlendShapeWeight(kShapeBack, w2);

  // The spatula leans against its travel.
  const eng::Vec3 e = woodStick->eulerAngles();
  const eng::Quat goal = eng::Euler(e.x, e.y, d > 0.f ? -kTiltDegrees : kTiltDegrees);
  woodStick->SetRotation(eng::RLerp(woodStick->rotation(), goal, eng::Clamp01(dt * rotationSpeed)));

  // Near the limit each step covers only a share of the remaining gap, so a full 100 is slow to
  // reach; anything past 96 counts as covered.
  if (w->GetBlendShapeWeight(kShapeForward) > kCoveredAbove &&
      w->GetBlendShapeWeight(kShapeBack) > kCoveredAbove) {
    // Stops Update from calling Spread during the slide, which would move the same transform and
    // start the slide again.
    active = false;
    eng::Ref<LegFinal> self = this;
    eng::DOMove(*woodStick, p + kSpatulaLeave, Tuning().final.spatulaLeaveSeconds)
        .OnComplete([self] {
          if (LegFinal* f = self.get()) f->OpenPeelStage();
        });
  }
}

void LegFinal::OpenPeelStage() {
  active = true;
  peel = true;
  // The finger that finished the spreading may still be down, and firstPos still holds pixels, so
  // the peel waits for a new press.
  pressSeen_ = false;
  ShowSlideHint();
  // From now on the strip's bend deformer deforms the wax.
  if (eng::SkinnedMeshRenderer* w = wax.get())
    if (auto* binding = w->GetComponent<eng::WarpBinding>())
      binding->SetSource(&bendWarp->gameObject());
}

void LegFinal::PeelInput() {
  const eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const eng::Vec2 mouse = eng::Input::mousePosition();
  // Viewport units make the swipe threshold a fraction of the screen, whatever its resolution.
  const eng::Vec3 v = cam->ScreenToViewportPoint(eng::Vec3(mouse, 0.f));
  if (eng::Input::GetMouseButtonDown(0)) {
    currPos = firstPos = eng::Vec2(v.x, v.y);
    pressSeen_ = true;
  }
  if (pressSeen_ && eng::Input::GetMouseButton(0)) {
    currPos = eng::Vec2(v.x, v.y);
    CheckSwipe();
  }
}

float LegFinal::VerticalMove() const { return std::fabs(currPos.y - firstPos.y); }
float LegFinal::HorizontalMove() const { return std::fabs(currPos.x - firstPos.x); }

// Runs on each held frame, so a swipe counts as soon as it is long enough, without a release. With
// the default threshold, rising from y 0.30 to 0.42 counts if x moved less than 0.12. After a
// downward swipe the start moves, so a rise from there can still count in the same hold.
void LegFinal::CheckSwipe() {
  const float dy = currPos.y - firstPos.y;
  if (VerticalMove() > SWIPE_THRESHOLD && VerticalMove() > HorizontalMove()) {
    if (dy > 0.f) OnSwipeUp();
    // A downward swipe only moves the gesture's start.
    firstPos = currPos;
  }
}

void LegFinal::OnSwipeUp() {
  // Cleared first so that Update reads no further swipes and the timeline starts once per gesture.
  active = false;
  SoundBoard::Play(Cue::Rip);
  if (Tutorial* t = tutorial.get()) t->CloseTutorial();

  // The hairs come away with the strip.
  eng::Transform* strip = bendWarp->parent();
  if (hairs) {
    hairs->SetParent(strip, true);
    eng::DOScale(*hairs, eng::Vec3(0.f), kHairsShrinkSeconds);
  }
  eng::Ref<LegFinal> self = this;
  // A scale tween to the present scale: it only times the strip's rip.
  eng::DOScale(*bendWarp, bendWarp->localScale(), kPeelWaitSeconds).OnComplete([self] {
    if (LegFinal* f = self.get()) f->RipAway();
  });
  eng::DOLocalMove(*bendWarp, kPeelFirst, kPeelFirstSeconds).SetRelative().OnComplete([self] {
    LegFinal* f = self.get();
    if (!f) return;
    eng::DOLocalMove(*f->bendWarp, kPeelSecond, kPeelSecondSeconds)
        .SetRelative()
        .OnComplete([self] {
          if (LegFinal* g = self.get()) g->Finish();
        });
  });
}

// Moves the strip's parent while bendWarp is still moving locally, so the two motions add up.
void LegFinal::RipAway() {
  if (eng::Transform* strip = bendWarp->parent())
    eng::DOMove(*strip, kRipAway, kRipAwaySeconds).SetRelative();
}

// Won goes out at once and Finished follows after kShimmerSeconds, with or without a shimmer to
// play.
void LegFinal::Finish() {
  Won.Raise();
  eng::Ref<LegFinal> self = this;
  auto open = [self] {
    if (LegFinal* f = self.get()) f->OpenWinPanel();
  };
  if (eng::ParticleSystem* p = shimmer.get()) {
    p->Play();
    eng::DOMove(p->transform(), kShimmerTravel, kShimmerSeconds).SetRelative().OnComplete(open);
  } else {
    eng::DOVirtualDelay(kShimmerSeconds, open).SetTarget(this);
  }
}

void LegFinal::OpenWinPanel() {
  if (eng::ParticleSystem* s = shimmer.get()) s->Stop();
  Finished.Raise();
}

}  // namespace game
