/*
 * Turns a gesture between two points into a looping hand and trail. The three slide calls project
 * their world point or points and end in ScreenSlide, which places both objects and stores an
 * endless loop in sequence. The swipe hint runs apart from it, with its pulse in sequence2.
 * CloseTutorial stops both and puts everything back to the hidden state from which the next hint
 * starts.
 */
#include "game/presentation/tutorial.h"

#include <cstdio>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace game {

namespace {

// A 3-vector as the developer log writes it: "(x, y, z)" with two decimals.
std::string VecText(eng::Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x),
                static_cast<double>(v.y), static_cast<double>(v.z));
  return buf;
}

}  // namespace

eng::Vec3 Tutorial::ToScreen(eng::Vec3 world) {
  const eng::Camera* cam = eng::Camera::main();
  // With no main camera the point passes through unprojected, so its world units are then used as
  // pixels.
  return cam ? cam->WorldToScreenPoint(world) : world;
}

void Tutorial::Slide(eng::Vec3 from, eng::Vec3 to) { ScreenSlide(ToScreen(from), ToScreen(to)); }

void Tutorial::SlideTo(eng::Vec3 to, eng::Vec3 fromDirection, float distance) {
  const eng::Vec3 s = ToScreen(to);
  // The offset is added after projection, so it looks the same at any depth. The direction is not
  // normalised: a vector of length 2 doubles the distance.
  ScreenSlide(s + fromDirection * distance, s);
}

void Tutorial::SlideFrom(eng::Vec3 from, eng::Vec3 toDirection, float distance) {
  const eng::Vec3 s = ToScreen(from);
  ScreenSlide(s, s + toDirection * distance);
}

void Tutorial::ScreenSlide(eng::Vec3 from, eng::Vec3 to) {
  eng::RectTransform* trail = tutorialTrail.get();
  eng::Transform& tt = trail->transform();
  // The end point in the trail's layout first, then the trail goes to the start and points at
  // the end, so it grows from the start toward the end whatever the direction.
  tt.SetPosition(to);
  const eng::Vec3 aTo = trail->anchoredPosition3D();
  tt.SetPosition(from);
  // The angle runs from the slide to the x axis, hence the minus sign below: a slide straight up
  // gives -90 and turns the trail by +90.
  const float a = eng::SignedAngle(to - from, eng::Vec3(1.f, 0.f, 0.f), eng::Vec3(0.f, 0.f, 1.f));
  tt.SetRotation(eng::Euler(0.f, 0.f, -a));
  tt.SetLocalScale(eng::Vec3(1.f));
  const eng::Vec3 aFrom = trail->anchoredPosition3D();
  eng::Log::Info(VecText(aFrom) + " " + VecText(aTo));

  eng::Transform* hand = tutorialHand;
  hand->SetPosition(from);
  hand->SetLocalScale(eng::Vec3(1.f));
  fromPos = from;

  // Measured between layout positions because sizeDelta is in layout units: on a canvas scaled by
  // 2, a slide of 400 pixels needs a trail 200 units long.
  const float length = glm::length(aTo - aFrom);
  eng::Ref<eng::RectTransform> trailRef = trail;
  eng::Ref<eng::GameObject> handObj = &hand->gameObject();
  sequence = eng::DOSequence();
  sequence
      .Append(eng::DOMove(*hand, to, kSlideSeconds).OnComplete([handObj] {
        if (eng::GameObject* h = handObj.get()) h->transform().SetLocalScale(eng::Vec3(0.f));
      }))
      .Join(eng::DOSizeDelta(*trail, eng::Vec2(length, kTrailHeight), kSlideSeconds)
                .OnComplete([trailRef] {
                  if (eng::RectTransform* t = trailRef.get())
                    t->SetSizeDelta(eng::Vec2(0.f, kTrailHeight));
                }))
      .Append(eng::DORotate(*hand, eng::Vec3(0.f), kReappearSeconds).OnComplete([handObj, from] {
        // The hand is at zero scale during this short step, whose completion puts it back at the
        // start in full size. One round lasts 1 + 0.02 seconds.
        if (eng::GameObject* h = handObj.get()) {
          h->transform().SetPosition(from);
          h->transform().SetLocalScale(eng::Vec3(1.f));
        }
      }))
      .SetLoops(-1, eng::LoopType::Restart);
}

void Tutorial::ShowSwipeIndication() {
  eng::Ref<Tutorial> self = this;
  eng::DOScale(*swipeIndication, eng::Vec3(1.f), 0.5f)
      .SetEase(eng::Ease::OutBack)
      .OnComplete([self] {
        Tutorial* t = self.get();
        if (!t) return;
        eng::Transform& s = *t->swipeIndication;
        // The pulse is built only when the pop-in has finished, so the two never scale the hint at
        // the same time.
        t->sequence2 = eng::DOSequence();
        t->sequence2.Append(eng::DOScale(s, eng::Vec3(1.05f), 0.5f))
            .Append(eng::DOScale(s, eng::Vec3(1.f), 0.3f))
            .Append(eng::DOScale(s, eng::Vec3(1.f), 0.3f))  // a hold
            .SetLoops(-1, eng::LoopType::Restart);
      });
}

void Tutorial::CloseTutorial() {
  eng::Kill(sequence);
  eng::Kill(sequence2);
  tutorialHand->SetLocalScale(eng::Vec3(0.f));
  // The pop-in belongs to neither sequence, so it is stopped through its target; left running, it
  // would bring the hint back and start the pulse after the close.
  eng::KillTarget(*swipeIndication);
  swipeIndication->SetLocalScale(eng::Vec3(0.f));
  eng::RectTransform* trail = tutorialTrail.get();
  trail->transform().SetLocalScale(eng::Vec3(0.f));
  // ScreenSlide resets the trail's scale but not its width, so the width must be zeroed here for
  // the next trail to grow from nothing.
  trail->SetSizeDelta(eng::Vec2(0.f, kTrailHeight));
}

}  // namespace game
