/*
 * Drives one hair's visible mesh apart from the hair object that carries the collider. Awake must
 * take the mesh before SetMeshParent moves it elsewhere; after that the hair reaches it only
 * through its ref, and each method does without it if it is gone.
 */
#include "game/shaving/hair.h"

#include "game/presentation/sound_board.h"
#include "game/tuning/tuning.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"

namespace game {

void Hair::Awake() {
  if (transform().childCount() > 0) mesh = &transform().GetChild(0)->gameObject();
}

void Hair::SetMeshPosition(eng::Vec3 pos) {
  eng::GameObject* m = mesh.get();
  if (!m) return;
  eng::Transform& t = m->transform();
  // Each call covers a share of the remaining distance, so the mesh eases in: at a share of 0.2, a
  // gap of 1 shrinks to 0.8, then 0.64.
  t.SetPosition(
      eng::Lerp(t.position(), pos, eng::Time::deltaTime() * Tuning().legs.hairFollowRate));
  t.SetRotation(transform().rotation());
}

void Hair::Appear() {
  if (eng::GameObject* m = mesh.get())
    eng::DOScale(m->transform(), kAppearScale, Tuning().legs.hairAppearSeconds)
        .SetEase(eng::Ease::OutBack);
}

void Hair::SetMeshParent(eng::Transform& parent) {
  if (eng::GameObject* m = mesh.get()) m->transform().SetParent(&parent, true);
}

void Hair::OnCollisionEnter(const eng::Collision& collision) {
  if (fell || !collision.gameObject || !collision.gameObject->CompareTag("Razor")) return;
  // Set at once, so RemainingHairs stops counting the hair while it is still shrinking, and
  // further contacts are ignored.
  fell = true;
  SoundBoard::PlayVaried(Cue::HairTick, 0.45f);
  if (eng::GameObject* m = mesh.get()) {
    eng::DOScale(m->transform(), eng::Vec3(0.f), Tuning().legs.hairFallSeconds);
    // The mesh may hang under another parent by now, so destroying the hair object alone could
    // leave it behind. The delay equals the shrink time.
    scene().Destroy(m, Tuning().legs.hairFallSeconds);
  }
  scene().Destroy(&gameObject(), Tuning().legs.hairFallSeconds);
}

}  // namespace game
